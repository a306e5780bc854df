/*
 * Composes the ranking report as lines of text or HTML and saves it to a chosen file. ranktxt and
 * wrhtm gather the values with valuesOf, have the lines built and pass them to writeRankingReport,
 * which joins them, writes the file and then confirms. Both forms list the built-in engines first,
 * matched by index with the label table, and then the defined engines, leaving out those not
 * selected. Lines carry no line ends until joinReportLines adds them.
 */
#include "reports/RankingReport.h"

#include "reports/ReportLayout.h"
#include "reports/SubmissionReport.h"
#include "util/FileIo.h"
#include "util/HtmlText.h"

#include <algorithm>
#include <array>

namespace torvane {

namespace {

// How each engine is named in the reports. The asterisk on Yahoo points to the note at the foot.
struct ReportLabel {
    // The width matches the "Engine ... Position" heading in rankingResultLines, so the positions
    // start under the word Position.
    std::string_view text;     // 22 characters: the label and the gap before the position
    std::string_view notFound; // what follows the label when the site was not found
    std::string_view html;
};

// Entries are matched with rank.engines by index, so their order must follow that array. A list
// that is too short would still compile and leave empty labels at its end. The third strings go
// into the page without escaping and must be valid HTML as they stand.
constexpr std::array<ReportLabel, kRankEngineCount> kLabels = {{
    {"Infoseek              ", "Not Found", "InfoSeek"},
    {"Yahoo*                ", "Not Found*", "Yahoo*"},
    {"Alta Vista            ", "Not Found", "Alta Vista"},
    {"AOL NetFind           ", "Not Found", "AOL Net Find"},
    {"Lycos                 ", "Not Found", "Lycos"},
    {"Excite                ", "Not Found", "Excite"},
    {"HotBot                ", "Not Found", "Hot Bot"},
    {"Webcrawler            ", "Not Found", "Web Crawler"},
}};

// Positions count from 1, so 0 or a negative number stands for an engine that did not list the
// site.
bool found(const RankEngine& engine) {
    return engine.position >= 1;
}

// A defined engine's words where the eight have a position or "Not Found": a check that could
// not be made, or was never made, is not reported as a site not found.
std::string definedOutcome(const DefinedRankRow& row) {
    switch (row.kind) {
    case EngineRankResult::Kind::Found:
        // A Found row without a usable position falls back to "Not Found", by the same limit of 1
        // that found() applies to the built-in engines.
        return row.position >= 1 ? std::to_string(row.position) : "Not Found";
    case EngineRankResult::Kind::NotFound:
        return "Not Found";
    case EngineRankResult::Kind::CouldNotCheck:
        return "Could Not Check";
    case EngineRankResult::Kind::NotChecked:
        break;
    }
    return "Not Checked";
}

// A defined engine's text label: its caption filled to the eight's 22 characters, or followed by
// one space when it is longer.
std::string definedLabel(const DefinedRankRow& row) {
    std::string label = row.caption;
    // A caption of 5 characters gives max(6, 22) = 22, so 17 spaces are added; one of 22 gives 23
    // and one of 30 gives 31, a single space each. The caption is never cut and never touches the
    // outcome behind it.
    label.resize(std::max<size_t>(label.size() + 1, 22), ' ');
    return label;
}

void writeRankingReport(Host& host, const std::filesystem::path& file,
                        const std::vector<std::string>& lines, const char* confirmation) {
    // The message has to stay behind the write: an exception from the write then leaves the
    // function before success is claimed.
    writeChosenFile(file, joinReportLines(lines));
    host.showMessage(confirmation);
}

RankingReportValues valuesOf(Host& host, const AppSettings& settings, const RankResult& rank) {
    // One reading of the clock serves both date and time, so a report written at midnight cannot
    // pair the old date with the new time.
    const Host::TimePoint now = host.now();
    // The values keep a reference to rank, so the caller's result must live as long as they do.
    // The chart stays empty here; wrhtm fills it in afterwards.
    return RankingReportValues{settings.goldName, settings.goldUrl, host.shortDate(now),
                               host.longTime(now), rank};
}

} // namespace

std::vector<std::string> rankingResultLines(std::string_view date, std::string_view time,
                                            const RankResult& rank,
                                            std::string_view keywordsLabel) {
    // A depth of "20" comes out as "Searched in top", six spaces to fill the 21 characters, then
    // ": 20 Results".
    std::vector<std::string> lines = {
        labelled("Date", date),
        labelled("Time", time),
        doubleRule(),
        labelled("Website Searched For", rank.site),
        labelled(keywordsLabel, rank.keywords),
        labelled("Searched in top", rank.depth + " Results"),
        doubleRule(),
        "Results:",
        singleRule(),
        "Engine                Position",
        singleRule(),
    };
    for (size_t i = 0; i < kRankEngineCount; ++i) {
        const RankEngine& engine = rank.engines[i];
        if (!engine.selected)
            continue;
        std::string line(kLabels[i].text);
        // A selected Lycos at position 7 gives its 22-character label followed by "7". Yahoo
        // without a position gives "Not Found*", whose asterisk leads to the note below.
        line += found(engine) ? std::to_string(engine.position) : std::string(kLabels[i].notFound);
        lines.push_back(std::move(line));
    }
    // Defined engines follow in the order the result holds them, with more outcomes than the
    // built-in ones: a check that failed or never ran gets its own words.
    for (const DefinedRankRow& row : rank.defined)
        if (row.selected)
            lines.push_back(definedLabel(row) + definedOutcome(row));
    // The note goes in whether or not Yahoo is selected, unlike in the HTML page, so this closing
    // block has the same seven lines in every text report and mail.
    lines.insert(lines.end(), {
                                  "",
                                  singleRule(),
                                  "* Yahoo defaults to Alta Vista for some searches.  For this",
                                  "reason, if your entry is not found in Yahoo, the true Yahoo",
                                  "search results may be found in the Alta Vista search results.",
                                  doubleRule(),
                              });
    return lines;
}

std::vector<std::string> rankingReportText(const RankingReportValues& values) {
    // The heading ends with its own double rule because the shared block starts directly with the
    // date line.
    std::vector<std::string> lines = {
        doubleRule(),
        values.reportName + " Site Ranking Report",
        doubleRule(),
    };
    // The label has a colon of its own before the one every label gets.
    const std::vector<std::string> results =
        rankingResultLines(values.date, values.time, values.rank, "Using Keywords:");
    lines.insert(lines.end(), results.begin(), results.end());
    return lines;
}

std::vector<std::string> rankingReportHtml(const RankingReportValues& values) {
    // Name and address are escaped once here because both appear more than once in the page.
    const std::string name = htmlEscaped(values.reportName);
    const std::string url = htmlEscaped(values.reportUrl);
    const RankResult& rank = values.rank;
    // Entries are fragments of markup, not whole elements, so their order and adjacency matter.
    // Where a tag runs over two entries, as in the table tags, the line end added on joining is
    // the space between two attributes.
    std::vector<std::string> lines = {
        "<html> <head> <title>" + name +
            R"( Ranking Report</title></head> <body bgcolor="#000000"> <div align="center">)",
        R"(<p align="center"><big><em><strong><big><big><big><font color="#0000FF" face="Arial">- </font><font color="#FF0000" face="Arial">)",
        name +
            R"(</font><font color="#0000FF" face="Arial"> -</big></big></big></strong></em></big><br>)",
        R"(<font face="Arial" color="#FFFFFF"><strong>r&nbsp; a&nbsp; n&nbsp; k&nbsp; i)",
        R"(&nbsp; n&nbsp; g&nbsp;&nbsp;&nbsp;&nbsp; r&nbsp; e&nbsp; p&nbsp; o&nbsp; r&nbsp; t</strong></font></p>)",
        R"(<table border="4" width="521" bordercolor="#000080" bordercolorlight="#0000FF")",
        R"(bordercolordark="#000080" cellspacing="0">)",
        "<tr>",
        R"(<td bgcolor="#400080" width="138"><em><font face="Arial" color="#FFFFFF">Date:</font></em></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font color="#FFFF80" face="Arial">)" +
            htmlEscaped(values.date) + "</font></td>",
        "</tr>",
        "<tr>",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">Time:</font></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font face="Arial" color="#FFFF80">)" +
            htmlEscaped(values.time),
        "</font></td>",
        "</tr>",
        "<tr>",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">Website searched for:</font></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font face="Arial" color="#FFFF80">)" +
            htmlEscaped(rank.site) + "</font></td>",
        "</tr>",
        "<tr>",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">using keywords:</font></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font color="#FFFF80" face="Arial">)" +
            htmlEscaped(rank.keywords),
        "</font></td>",
        "</tr>",
        "<tr>",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">Looked in top</font></td>)",
        R"(<td bgcolor="#400080" width="143"><font color="#FFFF80" face="Arial">)" +
            htmlEscaped(rank.depth) + "</font></td>",
        R"(<td bgcolor="#400080" width="228"><font face="Arial" color="#FFFFFF">results</font></td>)",
        "</tr>",
        "</table>",
        "</center></div>",
        R"(<p align="center"><font face="Arial" color="#FFFFFF"><strong>r&nbsp; e&nbsp; s&nbsp; u)",
        R"(&nbsp; l&nbsp; t&nbsp; s&nbsp; :</strong></font></p>)",
        R"(<div align="center"><center>)",
        R"(<table border="4" width="522" bordercolor="#000080" bordercolorlight="#0000FF")",
        R"(bordercolordark="#000080" cellspacing="0">)",
        "<tr>",
        R"(<td bgcolor="#000000" width="212"><font face="Arial" color="#FFFF00"><strong>Engine</strong></font></td>)",
        R"(<td bgcolor="#000000" width="235"><font face="Arial" color="#FFFF00"><strong>Position</strong></font></td>)",
        "</tr>",
    };
    // Opens the position cell for both loops below; each use has to close the font and the cell
    // again.
    const std::string positionCell =
        R"(<td bgcolor="#400080" width="235"><font face="Arial" color="#FFFF80">)";
    for (size_t i = 0; i < kRankEngineCount; ++i) {
        const RankEngine& engine = rank.engines[i];
        // An engine that is not selected adds no row at all.
        if (!engine.selected)
            continue;
        lines.push_back("<tr>");
        lines.push_back(R"(<td bgcolor="#400080" width="212"><font face="Arial" color="#FFFFFF">)" +
                        std::string(kLabels[i].html) + "</font></td>");
        // The plain words are used here instead of the label table's notFound text, so Yahoo's
        // asterisk appears in the name cell alone.
        lines.push_back(positionCell +
                        (found(engine) ? std::to_string(engine.position) : "Not Found") +
                        "</font></td>");
        lines.push_back("</tr>");
    }
    for (const DefinedRankRow& row : rank.defined) {
        if (!row.selected)
            continue;
        lines.push_back("<tr>");
        // The caption is data and is escaped, whereas the built-in names are literals.
        // definedOutcome returns digits or fixed words, so the next cell needs no escaping.
        lines.push_back(R"(<td bgcolor="#400080" width="212"><font face="Arial" color="#FFFFFF">)" +
                        htmlEscaped(row.caption) + "</font></td>");
        lines.push_back(positionCell + definedOutcome(row) + "</font></td>");
        lines.push_back("</tr>");
    }
    lines.push_back("</table>");
    lines.push_back("</center></div></div></div>");
    // The chart is markup itself and goes in unescaped, so the caller has to pass finished SVG. An
    // empty one leaves out the surrounding block too.
    if (!values.chart.empty()) {
        // The positions over time, as the history keeps them.
        lines.push_back(R"(<div align="center" style="background:#ffffff; width:720px; )"
                        R"(margin:12px auto">)");
        size_t start = 0;
        while (start < values.chart.size()) {
            // Without the limit, a last line with no newline would give npos, and npos + 1 wraps
            // to 0 and starts the loop over. For "ab\ncd" the passes take 0 to 2 and 3 to 5, then
            // start is 6 and the loop ends. Blank lines inside the chart are kept; a newline at
            // its very end adds none.
            const size_t end = std::min(values.chart.find('\n', start), values.chart.size());
            lines.push_back(values.chart.substr(start, end - start));
            start = end + 1;
        }
        lines.push_back("</div>");
    }
    // The note explains the asterisk in Yahoo's row, so it appears when that row does.
    if (rank.engine(RankEngineId::Yahoo).selected) {
        lines.push_back(
            R"(<p align="center"><font color="#FFFFFF"><small><font face="Arial"><small>*Yahoo uses Alta Vista for some searches.)");
        lines.push_back("If your site was not found in Yahoo, the actual Yahoo result might be the "
                        "same as Alta Vista.");
        lines.push_back("</small></font>");
    }
    lines.push_back(
        R"(<p align="center"><font color="#FFFFFF"><small><font face="Arial"><small>Report Generated)");
    lines.push_back(R"(by </small></font><em><font color="#FF0000"><strong>)" + name +
                    R"(</strong></font></em> -<font)");
    // This completes the font tag left open at the end of the entry before; nothing may be
    // inserted between the two. The escaped address is both the link's target and its visible
    // text.
    lines.push_back(R"(color="#FFFF00"> <a href=")" + url + R"(">)" + url + "</font></a></p>");
    lines.push_back("</font></small>");
    lines.push_back(
        R"(<p align="center"><font face="Arial" color="#FFFF00"><small>&nbsp;</small></font></p>)");
    lines.push_back("</body>");
    lines.push_back("</html>");
    return lines;
}

FileChoice rankTextChoice() {
    return FileChoice{"Save Torvane Report as TEXT", "Text files|*.TXT", "TXT", "vuvozev.txt"};
}

FileChoice rankHtmlChoice() {
    return FileChoice{"Save VuvOzev Report as HTML", "HTML files|*.HTM;*.HTML", "HTM",
                      "vuvozev.htm"};
}

void ranktxt(Host& host, const AppSettings& settings, const RankResult& rank,
             const std::filesystem::path& file) {
    writeRankingReport(host, file, rankingReportText(valuesOf(host, settings, rank)),
                       "Your Text report has been saved");
}

void wrhtm(Host& host, const AppSettings& settings, const RankResult& rank,
           const std::filesystem::path& file, std::string chart) {
    RankingReportValues values = valuesOf(host, settings, rank);
    // Set after valuesOf, which gathers what both forms share; the text report has no place for a
    // chart.
    values.chart = std::move(chart);
    writeRankingReport(host, file, rankingReportHtml(values), "Your HTML report has been saved");
}

} // namespace torvane
