/*
 * Turns a composed report into one SMTP message and tells the caller how the send ended. The
 * dialog's path enters at sendReport with a draft in hand; sendmail first composes the submission
 * draft through loaddata and then goes through the same sendReport. sendReport hands failures back
 * in a SendResult, and sendmail turns a refused recipient or a failed send into a MailSendError,
 * while the other outcomes become AutoMailOutcome values.
 */
#include "reports/EmailSend.h"

namespace torvane {

namespace {

// The status steps of every send, the dialog's and the automatic one: the closed connection is
// where the information sound plays.
class SoundingStatus : public MailStatusSink {
public:
    SoundingStatus(Host& host, MailStatusSink& shown) : host_(host), shown_(shown) {}
    void mailStatus(const MailStatus& status) override {
        shown_.mailStatus(status);
        // The shown sink hears of the close before the sound plays.
        if (status.event == MailEvent::Closed)
            host_.playInformationSound();
    }

private:
    // Both are borrowed and must outlive this object, which sendReport keeps on its stack for one
    // send.
    Host& host_;
    MailStatusSink& shown_;
};

} // namespace

bool checkEmailSettings(Host& host, const AppSettings& settings) {
    if (const auto problem = emailSettingsProblem(settings)) {
        host.showMessage(*problem);
        return false;
    }
    return true;
}

SendResult sendReport(Host& host, SmtpMailer& mailer, const AppSettings& settings,
                      const std::string& mailto, const EmailReportDraft& draft,
                      MailStatusSink& status, const std::function<bool()>& abandoned) {
    SendResult result;
    if (settings.smtpServer.empty()) {
        host.showMessage(
            "You have not defined an SMTP Server on the Options tab of the main form.");
        result.outcome = SendOutcome::NoServer;
        return result;
    }
    if (mailto.empty()) {
        host.showMessage("You must specify an E-Mail Address to mail this report to.");
        result.outcome = SendOutcome::NoRecipient;
        return result;
    }

    SoundingStatus steps(host, status);
    steps.mailStatus(mailStatusFor(MailEvent::Start));
    const std::optional<SmtpSecurity> security = parseSmtpSecurity(settings.smtpSecurity);
    // Start has been reported by now, so an unknown setting also reports Error. The outcome keeps
    // its default, Failed.
    if (!security) {
        steps.mailStatus(mailStatusFor(MailEvent::Error));
        result.error = "The SmtpSecurity setting \"" + settings.smtpSecurity +
                       "\" is not none, starttls or tls.";
        return result;
    }

    MailMessage message;
    message.server = settings.smtpServer;
    message.security = *security;
    message.user = settings.smtpUser;
    message.password = settings.smtpPassword;
    message.fromName = settings.emailFrom;
    message.fromAddress = settings.emailAddr;
    message.to = mailto;
    message.subject = draft.subject;
    message.body = draft.body;

    // The order of the tests settles overlapping flags: a sent mail counts as Sent whatever else
    // is set, and giving up outranks a refused address.
    const MailSendResult sent = mailer.send(message, steps, abandoned);
    if (sent.sent)
        result.outcome = SendOutcome::Sent;
    else if (sent.abandoned)
        result.outcome = SendOutcome::Abandoned;
    else if (sent.addressRejected)
        result.outcome = SendOutcome::AddressRejected;
    else
        result.outcome = SendOutcome::Failed;
    result.error = sent.error;
    return result;
}

AutoMailOutcome sendmail(Host& host, const AppSettings& settings,
                         const std::vector<std::string>& customMessage, const SubmissionRun& run,
                         const SiteRecord& site, MailStatusSink* status) {
    if (!autoMailSettingsFilled(settings))
        return AutoMailOutcome::SettingsMissing;

    EmailReportInputs inputs;
    inputs.customMessage = customMessage;
    inputs.date = host.shortDate(host.now());
    inputs.run = run;
    inputs.site = site;
    const EmailReportDraft draft = loaddata(EmailReportKind::Submission, settings, inputs);

    NullMailStatusSink quiet;
    SmtpMailer mailer(host);
    // The callback reads the caller's run by reference, so a cancel requested during the send is
    // seen; the copy in inputs.run would keep its old value.
    const SendResult result =
        sendReport(host, mailer, settings, site.email, draft, status ? *status : quiet,
                   [&run] { return run.cancelRequested; });
    switch (result.outcome) {
    case SendOutcome::Sent:
        return AutoMailOutcome::Sent;
    case SendOutcome::NoRecipient:
    case SendOutcome::NoServer: // cannot happen: the settings were checked above
        return AutoMailOutcome::NoRecipient;
    case SendOutcome::Abandoned:
        return AutoMailOutcome::Abandoned;
    case SendOutcome::AddressRejected:
    case SendOutcome::Failed:
        break;
    }
    // Just a refused address and a general failure get here; the flag lets a catcher tell them
    // apart.
    throw MailSendError(result.error, result.outcome == SendOutcome::AddressRejected);
}

} // namespace torvane
