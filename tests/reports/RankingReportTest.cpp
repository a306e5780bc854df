/*
 * Checks the ranking report that is saved to disk, as plain text and as HTML. One sample result
 * goes through rankingReportText and rankingReportHtml, which return lines without line ends, and
 * those are compared one by one. ranktxt and wrhtm are then run against a temporary folder to
 * check what they add: values taken from the settings and the host, CRLF line ends, and a message
 * once the file is written. Line positions matter throughout, so a line added near the top of
 * either report shifts the indexes used in several tests.
 */
#include "reports/RankingReport.h"

#include "support/ScriptedHost.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace torvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Id = RankEngineId;

// Rules of 65 characters, compared as whole lines, so their length is part of the layout under
// test.
const std::string kDouble(65, '=');
const std::string kSingle(65, '-');

// Mixes the cases that matter to the list: found, ticked but not found, and found but not ticked.
// Only the ticked ones may appear, which leaves three engine rows.
RankResult checkedRank() {
    RankResult rank;
    rank.site = "www.acme.example";
    rank.keywords = "blue+widgets";
    rank.depth = "900"; // as typed, though the check looked at 500
    rank.engine(Id::InfoSeek).selected = true;
    rank.engine(Id::InfoSeek).setPosition(26);
    rank.engine(Id::Yahoo).selected = true;    // not found
    rank.engine(Id::AltaVista).setPosition(5); // not ticked: not listed
    rank.engine(Id::HotBot).selected = true;
    rank.engine(Id::HotBot).setPosition(103);
    return rank;
}

// The name is the one value the tests vary here, to see how an empty one is handled; date and time
// are fixed texts.
RankingReportValues values(const RankResult& rank, std::string name = "Acme") {
    return RankingReportValues{std::move(name), "http://www.acme.example/", "12/16/2026",
                               "10:19:12 AM", rank};
}

// This layout is close to the mailed ranking report but not equal to it: it opens with a rule, has
// no custom message or closing signature, and its keywords label holds an extra colon.
TEST(RankingReport, TextLineByLine) {
    const RankResult rank = checkedRank();
    EXPECT_THAT(
        rankingReportText(values(rank)),
        ElementsAre(kDouble, "Acme Site Ranking Report", kDouble,
                    "Date                 : 12/16/2026", "Time                 : 10:19:12 AM",
                    kDouble, "Website Searched For : www.acme.example",
                    "Using Keywords:      : blue+widgets", "Searched in top      : 900 Results",
                    kDouble, "Results:", kSingle, "Engine                Position", kSingle,
                    "Infoseek              26", "Yahoo*                Not Found*",
                    "HotBot                103", "", kSingle,
                    "* Yahoo defaults to Alta Vista for some searches.  For this",
                    "reason, if your entry is not found in Yahoo, the true Yahoo",
                    "search results may be found in the Alta Vista search results.", kDouble));
}

// With no engine listed, the 14 fixed lines at the top are followed at once by the empty line, a
// rule, the three lines of the note and the closing rule: 14 + 6 = 20. The note is fixed in the
// text report, whereas the HTML one prints it only when Yahoo is ticked.
TEST(RankingReport, TextWithNothingTickedStillHasTheNote) {
    RankResult rank;
    rank.depth = "abc";
    const auto lines = rankingReportText(values(rank, ""));
    // An empty name leaves the space that follows it in the heading.
    EXPECT_EQ(lines[1], " Site Ranking Report");
    EXPECT_EQ(lines[8], "Searched in top      : abc Results");
    EXPECT_EQ(lines[13], kSingle);
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[16], "* Yahoo defaults to Alta Vista for some searches.  For this");
    EXPECT_EQ(lines.size(), 20u);
}

TEST(RankingReport, EveryEngineLabelAndNotFoundLine) {
    RankResult rank;
    for (RankEngine& engine : rank.engines)
        engine.selected = true;
    // Sets the field directly, so a number below zero gets to the report and has to be treated
    // like 0.
    rank.engine(Id::Lycos).position = -3; // 0 or less is not found, never a number
    const auto lines = rankingReportText(values(rank));
    // Engine rows start at index 14, right after the second single rule, and eight of them end
    // before index 22.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 14, lines.begin() + 22),
                ElementsAre("Infoseek              Not Found", "Yahoo*                Not Found*",
                            "Alta Vista            Not Found", "AOL NetFind           Not Found",
                            "Lycos                 Not Found", "Excite                Not Found",
                            "HotBot                Not Found", "Webcrawler            Not Found"));
}

// The HTML has engine names of its own, such as "InfoSeek" and "Hot Bot" where the text has
// "Infoseek" and "HotBot", and Yahoo's "Not Found" has no asterisk here.
TEST(RankingReport, HtmlLineByLine) {
    const RankResult rank = checkedRank();
    // Each entry is one line of the file, and some elements are split over two. The first 41 lines
    // do not depend on the engines; each ticked engine then adds 4, the end of the table 2, the
    // Yahoo note 3 and the closing 7. Three engines with Yahoo make 41 + 12 + 2 + 3 + 7 = 65.
    const std::vector<std::string> expected = {
        R"(<html> <head> <title>Acme Ranking Report</title></head> <body bgcolor="#000000"> <div align="center">)",
        R"(<p align="center"><big><em><strong><big><big><big><font color="#0000FF" face="Arial">- </font><font color="#FF0000" face="Arial">)",
        R"(Acme</font><font color="#0000FF" face="Arial"> -</big></big></big></strong></em></big><br>)",
        R"(<font face="Arial" color="#FFFFFF"><strong>r&nbsp; a&nbsp; n&nbsp; k&nbsp; i)",
        R"(&nbsp; n&nbsp; g&nbsp;&nbsp;&nbsp;&nbsp; r&nbsp; e&nbsp; p&nbsp; o&nbsp; r&nbsp; t</strong></font></p>)",
        R"(<table border="4" width="521" bordercolor="#000080" bordercolorlight="#0000FF")",
        R"(bordercolordark="#000080" cellspacing="0">)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="138"><em><font face="Arial" color="#FFFFFF">Date:</font></em></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font color="#FFFF80" face="Arial">12/16/2026</font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">Time:</font></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font face="Arial" color="#FFFF80">10:19:12 AM)",
        R"(</font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">Website searched for:</font></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font face="Arial" color="#FFFF80">www.acme.example</font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">using keywords:</font></td>)",
        R"(<td bgcolor="#400080" colspan="2" width="375"><font color="#FFFF80" face="Arial">blue+widgets)",
        R"(</font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="138"><font face="Arial" color="#FFFFFF">Looked in top</font></td>)",
        R"(<td bgcolor="#400080" width="143"><font color="#FFFF80" face="Arial">900</font></td>)",
        R"(<td bgcolor="#400080" width="228"><font face="Arial" color="#FFFFFF">results</font></td>)",
        R"(</tr>)",
        R"(</table>)",
        R"(</center></div>)",
        R"(<p align="center"><font face="Arial" color="#FFFFFF"><strong>r&nbsp; e&nbsp; s&nbsp; u)",
        R"(&nbsp; l&nbsp; t&nbsp; s&nbsp; :</strong></font></p>)",
        R"(<div align="center"><center>)",
        R"(<table border="4" width="522" bordercolor="#000080" bordercolorlight="#0000FF")",
        R"(bordercolordark="#000080" cellspacing="0">)",
        R"(<tr>)",
        R"(<td bgcolor="#000000" width="212"><font face="Arial" color="#FFFF00"><strong>Engine</strong></font></td>)",
        R"(<td bgcolor="#000000" width="235"><font face="Arial" color="#FFFF00"><strong>Position</strong></font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="212"><font face="Arial" color="#FFFFFF">InfoSeek</font></td>)",
        R"(<td bgcolor="#400080" width="235"><font face="Arial" color="#FFFF80">26</font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="212"><font face="Arial" color="#FFFFFF">Yahoo*</font></td>)",
        R"(<td bgcolor="#400080" width="235"><font face="Arial" color="#FFFF80">Not Found</font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td bgcolor="#400080" width="212"><font face="Arial" color="#FFFFFF">Hot Bot</font></td>)",
        R"(<td bgcolor="#400080" width="235"><font face="Arial" color="#FFFF80">103</font></td>)",
        R"(</tr>)",
        R"(</table>)",
        R"(</center></div></div></div>)",
        R"(<p align="center"><font color="#FFFFFF"><small><font face="Arial"><small>*Yahoo uses Alta Vista for some searches.)",
        R"(If your site was not found in Yahoo, the actual Yahoo result might be the same as Alta Vista.)",
        R"(</small></font>)",
        R"(<p align="center"><font color="#FFFFFF"><small><font face="Arial"><small>Report Generated)",
        R"(by </small></font><em><font color="#FF0000"><strong>Acme</strong></font></em> -<font)",
        R"(color="#FFFF00"> <a href="http://www.acme.example/">http://www.acme.example/</font></a></p>)",
        R"(</font></small>)",
        R"(<p align="center"><font face="Arial" color="#FFFF00"><small>&nbsp;</small></font></p>)",
        R"(</body>)",
        R"(</html>)",
    };
    EXPECT_THAT(rankingReportHtml(values(rank)), ElementsAreArray(expected));
}

// Values are escaped on their way into the page, so a site or name with markup characters shows as
// typed and cannot change the structure.
TEST(RankingReport, HtmlWithoutYahooHasNoNoteAndValuesGoInEscaped) {
    RankResult rank;
    // Holds an ampersand that already begins an entity. It must be escaped again, so that the page
    // shows the very characters that were entered.
    rank.site = "<b>&amp;</b>";
    rank.keywords = "\"q\"";
    rank.engine(Id::Lycos).selected = true;
    const auto lines = rankingReportHtml(values(rank, ""));
    EXPECT_EQ(
        lines[0],
        R"(<html> <head> <title> Ranking Report</title></head> <body bgcolor="#000000"> <div align="center">)");
    EXPECT_NE(lines[18].find(">&lt;b&gt;&amp;amp;&lt;/b&gt;</font>"), std::string::npos);
    // The keywords line ends right after the value, as its closing tags stand on the next line.
    EXPECT_TRUE(lines[22].ends_with(">&quot;q&quot;"));
    // The quote in the URL matters most inside the link's attribute, where an unescaped one would
    // end the value early. The URL is used twice on that line, as target and as visible text, and
    // both must be escaped.
    const auto named = rankingReportHtml({"A&B", "http://x.test/\"y", "d", "t", rank});
    EXPECT_TRUE(named[2].starts_with("A&amp;B</font>"));
    EXPECT_EQ(
        named[named.size() - 5],
        R"(color="#FFFF00"> <a href="http://x.test/&quot;y">http://x.test/&quot;y</font></a></p>)");
    EXPECT_EQ(lines.size(), 54u); // 41 + one engine's 4 + 2 + the closing 7
    // Neither a table row nor the note may mention Yahoo when it is not ticked.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Yahoo"), std::string::npos) << line;
}

// Runs both writers on the same result. The name and URL now come from the settings, and the time
// has to come from the host.
TEST(RankingReport, WritesTheChosenFileAndSaysSo) {
    test::TempDir dir;
    test::ScriptedHost host;
    AppSettings settings;
    settings.goldName = "Acme";
    settings.goldUrl = "http://www.acme.example/";
    const RankResult rank = checkedRank();

    ranktxt(host, settings, rank, dir / "vuvozev.txt");
    wrhtm(host, settings, rank, dir / "vuvozev.htm");

    const std::string text = dir.read("vuvozev.txt");
    // The lines gain CRLF ends only when they are written, and the last line gets one too, as the
    // checks on both file endings show.
    EXPECT_TRUE(text.starts_with(kDouble + "\r\nAcme Site Ranking Report\r\n"));
    EXPECT_TRUE(text.ends_with("search results.\r\n" + kDouble + "\r\n"));
    EXPECT_NE(text.find("Time                 : 10:19:12 AM\r\n"), std::string::npos);
    EXPECT_TRUE(dir.read("vuvozev.htm").ends_with("</body>\r\n</html>\r\n"));
    EXPECT_THAT(host.messages,
                ElementsAre("Your Text report has been saved", "Your HTML report has been saved"));
}

// Two ways for a write to fail: a parent folder that does not exist, which the writer must not
// create, and a path that is itself a folder.
TEST(RankingReport, AFileThatCannotBeWrittenStopsWithoutTheMessage) {
    test::TempDir dir;
    test::ScriptedHost host;
    EXPECT_THROW(ranktxt(host, AppSettings{}, RankResult{}, dir / "no/such/folder/r.txt"),
                 std::exception);
    EXPECT_THROW(wrhtm(host, AppSettings{}, RankResult{}, dir.path()), std::exception);
    // The saved message may come only after a successful write, so neither failure leaves one
    // behind.
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
} // namespace torvane
