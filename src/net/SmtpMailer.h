#pragma once

#include "host/Host.h"
#include "net/SmtpMessage.h"

#include <functional>
#include <string>

namespace torvane {

// The moments of a send that the user sees.
enum class MailEvent {
    Start,           // progress 10: the send action has begun (before the mailer is called)
    Open,            // "Opening Connection", progress 20
    Prepare,         // "Preparing Message": the server has greeted us
    Sending,         // "Sending Mail", progress 30: the message data is going out
    Progress,        // progress = share of the message data sent, in percent
    MailSent,        // "Mail Sent": the server has taken the message
    AddressRejected, // "Address Rejected": the server refused the recipient; the send fails
    Error,           // "Error Sending Mail": any other failure; the send fails
    Closing,         // "Closing Connection", progress 40
    Closed,          // "Connection Closed", progress 100; the information sound plays (sendReport)
};

// What one event changes on the status label and the progress bar.
struct MailStatus {
    MailEvent event;
    std::string text; // the status label's new text; empty leaves it as it is
    int progress;     // the progress bar's new value; -1 leaves it as it is
};

// The status text and progress value of an event (`percent` is used by Progress only).
MailStatus mailStatusFor(MailEvent event, int percent = 0);

// Receives the status of a send: the e-mail report dialog shows it, the automatic mail hands it
// to whoever runs it.
class MailStatusSink {
public:
    virtual ~MailStatusSink() = default;
    virtual void mailStatus(const MailStatus& status) = 0;
};

class NullMailStatusSink : public MailStatusSink {
public:
    void mailStatus(const MailStatus&) override {}
};

struct MailSendResult {
    bool sent = false;
    bool addressRejected = false; // the server refused the recipient
    bool abandoned = false;       // given up at the caller's request
    std::string error;            // what went wrong, for the user; empty when sent
};

// Sends one mail over SMTP through libcurl, on the calling thread. While it waits on the network
// it calls the host's message point about every 50 ms, so the window stays alive; a handler that
// runs there can call `abandon` to drop the connection at once.
//
// Events, in order: Open, Prepare, Sending, Progress..., MailSent, Closing, Closed. A failure
// ends the events with AddressRejected or Error and the result carries the message; nothing after.
//
// With SmtpSecurity StartTls or Tls the server's certificate is checked against the system's
// certificate authorities, or those of `setCertificateAuthorities`. A login goes out only over
// TLS, and the password never reaches a status, an error text or a trace.
class SmtpMailer {
public:
    explicit SmtpMailer(Host& host) : host_(host) {}

    // A PEM file of the authorities a server's certificate must come from, in place of the
    // system's (a company's own authority; the tests' one).
    void setCertificateAuthorities(std::string pemFile) { caFile_ = std::move(pemFile); }

    // `abandoned` is asked after each message point; true gives up like `abandon`.
    MailSendResult send(const MailMessage& message, MailStatusSink& status,
                        const std::function<bool()>& abandoned = {});

    void abandon() { abandonRequested_ = true; }
    bool sending() const { return sending_; }

private:
    Host& host_;
    std::string caFile_;
    bool abandonRequested_ = false;
    bool sending_ = false;
};

} // namespace torvane
