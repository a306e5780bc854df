#pragma once

#include "support/PythonServer.h"

#include <string>
#include <string_view>
#include <vector>

namespace torvane::test {

// One message as the SMTP server received it.
struct ReceivedMail {
    std::string sender;                  // envelope sender (MAIL FROM)
    std::vector<std::string> recipients; // envelope recipients (RCPT TO)
    std::string data;                    // the message, dot-stuffing undone, CR LF kept
    bool overTls = false;                // the session was encrypted when the message came
    std::string login;                   // the login the session gave, "" for none

    // Every header of the name (any case), continuation lines unfolded.
    std::vector<std::string> headers(std::string_view name) const;
    // The first such header, or "" when there is none.
    std::string header(std::string_view name) const;
    // Every header field's name, in order.
    std::vector<std::string> headerNames() const;
    // The body's lines, after the empty line that ends the headers.
    std::vector<std::string> bodyLines() const;
};

// A real SMTP server (Python's aiosmtpd) on a free loopback port, for the life of the object.
// Each message it takes is kept in its folder and read back by `messages`.
class SmtpTestServer {
public:
    enum class Mode {
        Accept,          // takes every recipient and message
        RefuseRecipient, // answers every RCPT TO with 550
    };

    // How the server protects its connections.
    enum class Security {
        Plain,    // no TLS at all: STARTTLS is not offered
        StartTls, // offers STARTTLS and takes no login or mail before it
        Tls,      // TLS from the first byte
    };
    // A server that takes mail only after a login (AUTH PLAIN or LOGIN) with this user and
    // password; an empty user takes mail without one.
    struct Options {
        Mode mode = Mode::Accept;
        Security security = Security::Plain;
        std::string user;
        std::string password;
    };

    explicit SmtpTestServer(Mode mode = Mode::Accept);
    explicit SmtpTestServer(const Options& options);

    int port() const { return server_.port(); }
    // "127.0.0.1:PORT", the form of the SMTP server setting.
    std::string address() const;
    // The messages received so far, oldest first.
    std::vector<ReceivedMail> messages() const;
    // The logins tried so far (right or wrong), and the MAIL FROM commands the server saw.
    int loginAttempts() const;
    int mailCommands() const;

    // A loopback port nothing listens on.
    static int closedPort();

private:
    PythonServer server_;
};

} // namespace torvane::test
