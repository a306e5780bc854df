#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// How the connection to the SMTP server is protected. None is plain SMTP (port 25); StartTls
// asks for TLS with STARTTLS on a plain connection and refuses to go on without it (port 587, mail
// submission); Tls speaks TLS from the first byte (port 465). With either TLS form the server's
// certificate is checked.
enum class SmtpSecurity { None, StartTls, Tls };

// The SmtpSecurity setting ("none", "starttls", "tls", any letter case; empty is none); nothing
// for any other text.
std::optional<SmtpSecurity> parseSmtpSecurity(std::string_view setting);

// The port a server without ":port" is reached on.
int defaultSmtpPort(SmtpSecurity security);

// One plain-text mail as the user composed it. Text is 8-bit bytes in the system's code page.
struct MailMessage {
    std::string server; // the SMTP server setting: "host", "host:port" or "[v6]:port"
    SmtpSecurity security = SmtpSecurity::None;
    std::string user;        // the login; empty sends without one
    std::string password;    // never shown, traced or logged
    std::string fromName;    // sender's display name
    std::string fromAddress; // sender's address, also the envelope sender
    std::string to;          // the one recipient
    std::string subject;
    std::vector<std::string> body; // lines without line ends
};

// The charset of every mail: the 8-bit code page the program keeps its text in.
inline constexpr std::string_view kMailCharset = "windows-1252";

// The subject, the sender's address and the sender's name hold at most this many bytes.
inline constexpr size_t kMailFieldLimit = 255;

// Where the mail goes: host as libcurl wants it (IPv6 in brackets) and port.
struct SmtpEndpoint {
    std::string host;
    int port = 25;
};

// Reads the server setting; nothing when it holds no usable host or a port out of range. A
// setting without a port takes `defaultPort`.
std::optional<SmtpEndpoint> parseSmtpServer(std::string_view setting, int defaultPort = 25);

// Header text (subject, display name) on one line: each run of CR and LF becomes one space.
std::string oneLineHeaderText(std::string_view text);
// An address for a header and an SMTP command: every CR and LF is taken out.
std::string cleanAddress(std::string_view address);

// The message as it is handed to the SMTP server: RFC 5322 headers and the body, every line
// ended by CR LF. The fields are cut to their limits and cleaned as above; 8-bit header text is
// sent as RFC 2047 encoded words. The body goes as 8bit, or quoted-printable when a line is too
// long for an SMTP server to take (over 998 bytes).
std::string composeMessage(const MailMessage& message, std::chrono::system_clock::time_point date,
                           std::string_view messageId);

// A fresh "<unique@domain>" for the Message-ID header, the domain taken from the sender's address.
std::string makeMessageId(std::string_view fromAddress, std::chrono::system_clock::time_point now);

// The RFC 5322 date of a moment in local time: "Tue, 16 Dec 2026 10:19:12 +0100".
std::string rfc5322Date(std::chrono::system_clock::time_point when);

} // namespace torvane
