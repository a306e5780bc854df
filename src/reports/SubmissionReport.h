#pragma once

#include "run/SubmissionRun.h"
#include "settings/AppSettings.h"
#include "site/SiteRecord.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class Host;

// A report made by hand goes to the file the user chose and is confirmed with a message; an
// automatic one, written by the run after a site, goes to reports/<title> without a word.
enum class ReportMode { Manual, Automatic };

// The values a submission report is made of, taken at the moment it is written.
struct SubmissionReportValues {
    std::string reportName; // the goldName setting
    std::string reportUrl;  // the goldUrl setting
    std::string date;       // today, in the short date form
    const SubmissionRun& run;
    const SiteRecord& site;
};

// The site's keywords 1 to 18 with one blank between neighbours, empty ones included.
std::string keywordsLine(const SiteRecord& site);

// The report's lines, without line ends; nothing is trimmed. The HTML page escapes every value
// for where it stands (htmlEscaped), so data cannot open a tag or end an attribute.
std::vector<std::string> submissionReportText(const SubmissionReportValues& values);
std::vector<std::string> submissionReportHtml(const SubmissionReportValues& values);

// The lines as the file holds them: each followed by CR LF.
std::string joinReportLines(const std::vector<std::string>& lines);

// A site title that cannot be one file name inside `reports`; no file has been written.
class ReportTitleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where an automatic report of this title goes: baseDir/reports/<title><extension>. Throws
// ReportTitleError when the title is "." or "..", or holds "/", "\", ":" or a control
// character.
std::filesystem::path automaticReportPath(const std::filesystem::path& baseDir,
                                          std::string_view title, std::string_view extension);

// What the two writers need besides the mode.
struct ReportContext {
    Host& host;                    // the date, and the confirmation in Manual mode
    std::filesystem::path baseDir; // automatic reports go to baseDir/reports (made when missing)
    const AppSettings& settings;
    const SubmissionRun& run;
    const SiteRecord& site;
};

// Write the text or HTML report, replacing the file whole. Manual mode writes `chosenFile` and
// then says so through the host; Automatic mode ignores `chosenFile`. Throws when the file cannot
// be written (ReportTitleError for an unusable title, std::runtime_error otherwise).
void savetext(const ReportContext& context, ReportMode mode,
              const std::filesystem::path& chosenFile = {});
void savehtm(const ReportContext& context, ReportMode mode,
             const std::filesystem::path& chosenFile = {});

} // namespace torvane
