#pragma once

#include "host/Host.h"
#include "ranking/RankResult.h"
#include "settings/AppSettings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The values a ranking report is made of, taken at the moment it is written: the date and time
// are those of the writing, the rest is the Ranking tab as it stands (an engine is listed when
// its box is ticked, with the position its display holds).
struct RankingReportValues {
    std::string reportName; // the goldName setting
    std::string reportUrl;  // the goldUrl setting
    std::string date;       // short date form
    std::string time;       // long time form
    const RankResult& rank;
    std::string chart = {}; // the HTML report's SVG chart of the positions over time; "" for none
};

// The part the text report shares with the ranking mail: from the date line down to the double
// rule under the note on Yahoo. The two differ only in the keywords' label.
std::vector<std::string> rankingResultLines(std::string_view date, std::string_view time,
                                            const RankResult& rank, std::string_view keywordsLabel);

// The reports' lines, without line ends. Values go in untrimmed; the HTML page escapes them for
// where they stand (htmlEscaped).
std::vector<std::string> rankingReportText(const RankingReportValues& values);
std::vector<std::string> rankingReportHtml(const RankingReportValues& values);

// What the Ranking tab's report buttons ask of the save dialog.
FileChoice rankTextChoice();
FileChoice rankHtmlChoice();

// Write the text or HTML report to the chosen file, replacing it whole, and say so through the
// host. Throws, with nothing said, when the file cannot be written.
void ranktxt(Host& host, const AppSettings& settings, const RankResult& rank,
             const std::filesystem::path& file);
// `chart`: an SVG picture (rankChartSvg) shown under the results; empty for none.
void wrhtm(Host& host, const AppSettings& settings, const RankResult& rank,
           const std::filesystem::path& file, std::string chart = {});

} // namespace torvane
