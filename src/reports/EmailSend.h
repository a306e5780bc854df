#pragma once

#include "host/Host.h"
#include "net/SmtpMailer.h"
#include "reports/EmailReport.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The E-Mail buttons' check before the dialog opens: shows the message for the first missing
// setting and returns false, or returns true when the dialog may open.
bool checkEmailSettings(Host& host, const AppSettings& settings);

enum class SendOutcome {
    Sent,
    NoServer,        // no SMTP server: the message was shown, nothing sent
    NoRecipient,     // no recipient: the message was shown, nothing sent
    AddressRejected, // the server refused the recipient; `error` says why
    Failed,          // anything else went wrong; `error` says what
    Abandoned,       // given up at the caller's request
};

struct SendResult {
    SendOutcome outcome = SendOutcome::Failed;
    std::string error; // for AddressRejected, Failed and Abandoned

    bool sent() const { return outcome == SendOutcome::Sent; }
    // The send itself went wrong (as opposed to a check that stopped it).
    bool sendFailed() const {
        return outcome == SendOutcome::AddressRejected || outcome == SendOutcome::Failed ||
               outcome == SendOutcome::Abandoned;
    }
};

// The Send button's action: the two checks (their messages go through the host), then the mail
// with the report's subject and body from the settings' server and sender. `status` gets each
// step; when the connection has closed the host plays the information sound. A failed send is only
// returned, not shown: the dialog shows it, the automatic mail stops the run with it.
SendResult sendReport(Host& host, SmtpMailer& mailer, const AppSettings& settings,
                      const std::string& mailto, const EmailReportDraft& draft,
                      MailStatusSink& status, const std::function<bool()>& abandoned = {});

// The caption the run puts on `sitestosubmitl`, in red, when the automatic mail lacks a setting.
inline constexpr std::string_view kAutoMailSettingsMissing =
    "Cannot Auto-Mail - Settings not filled in";

// Thrown by `sendmail` when the send itself fails; its what() is the message for the user.
class MailSendError : public std::runtime_error {
public:
    MailSendError(const std::string& message, bool addressRejected)
        : std::runtime_error(message), addressRejected_(addressRejected) {}
    bool addressRejected() const { return addressRejected_; }

private:
    bool addressRejected_;
};

enum class AutoMailOutcome {
    Sent,
    SettingsMissing, // server, sender address, sender name or subject empty: nothing sent; turn
                     // `sitestosubmitl` red reading kAutoMailSettingsMissing and go on
    NoRecipient,     // the site has no e-mail address: the message was shown (and dismissed);
                     // go on
    Abandoned,       // `run.cancelRequested` was set while the mail was under way: the mail was
                     // dropped; end the run as cancelled
};

// The automatic submission mail of the run, after each site when AutoMail is on and after the
// run has set the completion time: composes the submission report (today's date from the host)
// and sends it to the site's own e-mail address exactly as the dialog's Send button would.
//
// Throws MailSendError when the send fails (refused recipient, server unreachable, refused
// command, time-out): the run then shows what() through the host's error display and returns
// to idle without the last-submission stamp or further sites.
//
// `status` receives the send's status texts and progress, like the dialog's label and bar; the
// information sound plays at "Connection Closed" as it does for the dialog.
AutoMailOutcome sendmail(Host& host, const AppSettings& settings,
                         const std::vector<std::string>& customMessage, const SubmissionRun& run,
                         const SiteRecord& site, MailStatusSink* status = nullptr);

} // namespace torvane
