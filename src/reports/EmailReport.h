#pragma once

#include "ranking/RankResult.h"
#include "run/SubmissionRun.h"
#include "settings/AppSettings.h"
#include "site/SiteRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// Which report a mail carries: the Submit tab's E-Mail button and the automatic mail send the
// submission report, the Ranking tab's "EMAIL Report" button the ranking report.
enum class EmailReportKind { Submission, Ranking };

// Everything a mail body is composed from, taken at the moment of composing.
struct EmailReportInputs {
    std::vector<std::string> customMessage; // the lines of the custom message, top of every body
    std::string date;                       // today, short date format
    std::string time;                       // now, long time format (ranking body only)
    SubmissionRun run;                      // submission body
    SiteRecord site;                        // submission body
    RankResult rank;                        // ranking body
};

// The submission report as mail body lines (no line ends).
std::vector<std::string> submissionMailBody(const std::vector<std::string>& customMessage,
                                            const AppSettings& settings, std::string_view date,
                                            const SubmissionRun& run, const SiteRecord& site);

// The ranking report as mail body lines: only the ticked engines are listed.
std::vector<std::string> rankingMailBody(const std::vector<std::string>& customMessage,
                                         const AppSettings& settings, std::string_view date,
                                         std::string_view time, const RankResult& rank);

// What the e-mail report dialog shows once it has composed a report.
struct EmailReportDraft {
    std::string subject; // the default subject setting
    std::vector<std::string> body;
};

// Composes a report: the subject from the settings and the body of the given kind.
EmailReportDraft loaddata(EmailReportKind kind, const AppSettings& settings,
                          const EmailReportInputs& inputs);

// The check the E-Mail buttons make before they open the dialog: the message to show for the
// first missing setting (server, sender name, sender address), or nothing when all are there.
std::optional<std::string> emailSettingsProblem(const AppSettings& settings);

// The automatic mail also needs the subject; it only needs to know whether anything is missing.
bool autoMailSettingsFilled(const AppSettings& settings);

} // namespace torvane
