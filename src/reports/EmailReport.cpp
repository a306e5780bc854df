/*
 * Composes the subject and body of the submission and ranking mails, and checks whether the mail
 * settings are filled in. loaddata picks one of two body builders; each puts the custom message
 * first, then a title and rule, the report's own lines, and the shared closing. The report lines
 * come from the text report code, so mail and report show the same results. Nothing is sent from
 * here.
 */
#include "reports/EmailReport.h"

#include "reports/RankingReport.h"
#include "reports/ReportLayout.h"
#include "reports/SubmissionReport.h"

namespace torvane {

namespace {

// Every body starts with the custom message and two empty lines.
std::vector<std::string> bodyStart(const std::vector<std::string>& customMessage) {
    // Works on a copy, so the caller's message stays as it was. With an empty message the body
    // still opens with the two empty lines.
    std::vector<std::string> lines(customMessage);
    lines.emplace_back();
    lines.emplace_back();
    return lines;
}

// Goes last in both bodies; its three empty lines set the signature apart from whatever was
// appended before.
void appendClosing(std::vector<std::string>& lines, const AppSettings& settings) {
    lines.emplace_back();
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back("Site Submissions by " + settings.goldName);
    lines.push_back(settings.goldUrl);
}

// The part the mail shares with the text report: its lines 4 to 37, from the date down to the
// single rule below the failure entries.
void appendSubmissionBlock(std::vector<std::string>& lines, const AppSettings& settings,
                           std::string_view date, const SubmissionRun& run,
                           const SiteRecord& site) {
    constexpr size_t kFirst = 3;    // the date line
    constexpr size_t kTrailing = 4; // the closing notes and rule the mail words its own way
    const std::vector<std::string> text = submissionReportText(
        SubmissionReportValues{settings.goldName, settings.goldUrl, std::string(date), run, site});
    lines.insert(lines.end(), text.begin() + kFirst, text.end() - kTrailing);
}

} // namespace

std::vector<std::string> submissionMailBody(const std::vector<std::string>& customMessage,
                                            const AppSettings& settings, std::string_view date,
                                            const SubmissionRun& run, const SiteRecord& site) {
    std::vector<std::string> lines = bodyStart(customMessage);
    lines.push_back(settings.goldName + " Site Submission Report");
    lines.push_back(doubleRule());
    appendSubmissionBlock(lines, settings, date, run, site);
    // This note stands in for the report's own closing lines, which appendSubmissionBlock leaves
    // out.
    lines.push_back("Submission failures can be the result of many variables,");
    lines.push_back("inclduding a down site, heavy traffic, poor connections,");
    lines.push_back("sites being moved, etc.");
    lines.push_back(doubleRule());
    appendClosing(lines, settings);
    return lines;
}

std::vector<std::string> rankingMailBody(const std::vector<std::string>& customMessage,
                                         const AppSettings& settings, std::string_view date,
                                         std::string_view time, const RankResult& rank) {
    std::vector<std::string> lines = bodyStart(customMessage);
    lines.push_back(settings.goldName + " Website Ranking Report");
    lines.push_back(doubleRule());
    // The last argument is the label this mail uses for the phrase. The returned lines are added
    // whole, with no trimming as in the submission mail.
    const std::vector<std::string> results = rankingResultLines(date, time, rank, "Using Keywords");
    lines.insert(lines.end(), results.begin(), results.end());
    appendClosing(lines, settings);
    return lines;
}

// The subject is the same for both kinds. The run and site inputs matter only to a submission
// mail, the time and rank inputs only to a ranking mail; the others are not read.
EmailReportDraft loaddata(EmailReportKind kind, const AppSettings& settings,
                          const EmailReportInputs& inputs) {
    EmailReportDraft draft;
    draft.subject = settings.emailSubject;
    if (kind == EmailReportKind::Submission)
        draft.body = submissionMailBody(inputs.customMessage, settings, inputs.date, inputs.run,
                                        inputs.site);
    else
        draft.body =
            rankingMailBody(inputs.customMessage, settings, inputs.date, inputs.time, inputs.rank);
    return draft;
}

// Gives the first problem found, in the order server, sender name, return address, so a user with
// several empty fields learns of them one at a time. An empty subject is not a problem here.
std::optional<std::string> emailSettingsProblem(const AppSettings& settings) {
    if (settings.smtpServer.empty())
        return "You must specify an SMTP server on the options tab before you can use EMAIL "
               "reports";
    if (settings.emailFrom.empty())
        return "You must specify a FROM NAME on the options tab before you can use EMAIL reports";
    if (settings.emailAddr.empty())
        return "You must specify a return address on the options tab before you can use EMAIL "
               "reports";
    return std::nullopt;
}

// Stricter than emailSettingsProblem, as it also wants a subject: with just the subject empty,
// that function reports nothing while this one gives false. It returns no reason, so a caller that
// has to explain needs the other one.
bool autoMailSettingsFilled(const AppSettings& settings) {
    return !settings.smtpServer.empty() && !settings.emailAddr.empty() &&
           !settings.emailFrom.empty() && !settings.emailSubject.empty();
}

} // namespace torvane
