/*
 * Checks the submission report in both its forms, text and HTML, first as lists built in memory
 * and then as files saved by hand or automatically. The fixture holds one finished run, one site
 * and the settings; a test changes these and then calls values() or context() to hand their state
 * to the report code. The expected lists spell out the whole report for the unchanged fixture, and
 * their sizes and positions serve other tests too. A recording host and a temporary folder show
 * what was announced and what was written.
 */
#include "reports/SubmissionReport.h"
#include "host/Host.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

using namespace torvane;

namespace {

// A host with a fixed date that records the messages it was asked to show.
class RecordingHost : public Host {
public:
    // Messages and errors share this list in the order they were shown, so finding it empty rules
    // out both kinds.
    std::vector<std::string> messages;

    void processEvents() override {}
    void showMessage(const std::string& text) override { messages.push_back(text); }
    // The prefix keeps an error from passing for an ordinary message with the same text.
    void showError(const std::string& text) override { messages.push_back("error: " + text); }
    bool askYesNo(const std::string&) override { return true; }
    std::optional<std::string> chooseOpenFile(const FileChoice&) override { return {}; }
    std::optional<std::string> chooseSaveFile(const FileChoice&) override { return {}; }
    void playSound(const std::string&) override {}
    void openBrowser(const std::string&) override {}
    // The time passed in is ignored, so the Date line does not depend on the day the tests run.
    std::string shortDate(TimePoint) override { return "12/16/2026"; }
};

// Two successes and one failure give three different numbers in the report, 2, 1 and a total of 3,
// so counts that were swapped would not match.
SubmissionRun finishedSite() {
    SubmissionRun run;
    run.startTime = "10:19:12 AM";
    run.completionTime = "10:21:40 AM";
    run.successList = {"AltaVista", "Excite"};
    run.failureList = {"Skipped: Lycos"};
    return run;
}

// The values are chosen to be awkward: markup characters in the title and category, a line break
// in the description and an empty keyword in the middle of the list.
SiteRecord site() {
    SiteRecord record;
    record.url1 = "http://";
    record.url2 = "www.acme.test/";
    record.updateUrl();
    record.title = "Acme <Widgets>";
    // The reports put this on one line, with a space in place of the CR LF and another after the
    // last line: "Widgets for all. Since 1999. ".
    record.desc = "Widgets for all.\r\nSince 1999.";
    record.category = "Business & Economy";
    record.keys = {"widgets", "gadgets", "", "tools"};
    return record;
}

// Cuts a saved file back into the lines it was made from, so that it can be compared with the
// expected lists. "a\r\nb\r\n" gives "a" and "b", with start moving from 0 to 3 to 6, the size. A
// lone LF does not split and stays inside its line.
std::vector<std::string> splitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    // Text after the last CR LF is not returned, so this check is what reports it. An empty file
    // passes with no lines.
    EXPECT_EQ(start, bytes.size()) << "the last line lacks its CR LF";
    return lines;
}

const std::string kDouble(65, '=');
const std::string kSingle(65, '-');
// The empty keyword leaves two spaces between "gadgets" and "tools". With the one after "widgets"
// and the 14 at the end that makes 17 spaces, the same number a site without keywords gets.
const std::string kKeywords = "widgets gadgets  tools" + std::string(14, ' ');

std::vector<std::string> expectedText() {
    return {
        kDouble,
        "Acme Promotions Submission Report",
        kDouble,
        "Date                 : 12/16/2026",
        "Submission Started   : 10:19:12 AM",
        "Submission Completed : 10:21:40 AM",
        "Engine Total         : 3",
        "Success Count        : 2",
        "Faliure Count        : 1",
        kDouble,
        "Web Page             : http://www.acme.test/",
        "Title                : Acme <Widgets>",
        "Category             : Business & Economy",
        "Description          : Widgets for all. Since 1999. ",
        "Keywords             : " + kKeywords,
        kDouble,
        "",
        "",
        kSingle,
        "2 Successful Submissions...",
        kSingle,
        "",
        "AltaVista",
        "Excite",
        "",
        kSingle,
        "*Many directories and engines take weeks to add your submission.",
        "*Many directories have limited capacity and may be full.",
        kDouble,
        "",
        "",
        kSingle,
        "1 Unsuccessful Submissions...",
        kSingle,
        "",
        "Skipped: Lycos",
        "",
        kSingle,
        "Submission failures can be the result of many variables,",
        "including a down site, heavy traffic, poor connections,",
        "sites being moved, etc.",
        kDouble,
    };
}

// The order of the list is part of the check, and other tests index into it. A successful entry
// takes two lines, the opening of the cell and then the name, while a failed entry takes one.
// Category also comes after the description here, where the text report has it before.
std::vector<std::string> expectedHtml() {
    // A row is put together as opening, label, middle, value and end. The rows about the run set
    // their label in <em>, which the rows about the site do not, so each group has its own opening
    // and middle.
    const std::string run = R"(<tr> <td bgcolor="#400080"><em><font face="Arial" color="#FFFFFF">)";
    const std::string runMid =
        R"(</font></em></td> <td bgcolor="#400080"><font face="Arial" color="#FFFF80">)";
    const std::string site = R"(<tr> <td bgcolor="#400080"><font face="Arial" color="#FFFFFF">)";
    const std::string siteMid =
        R"(</font></td> <td bgcolor="#400080"><font color="#FFFF80" face="Arial">)";
    const std::string end = "</font></td> </tr>";
    const std::string entry =
        R"(<tr> <td bgcolor="#400080" colspan="2"><font face="Arial" color="#FFFFFF">)";
    return {
        R"(<html> <head> <title>Acme Promotions Submission Report</title></head> <body bgcolor="#FFFDF2"> <div align="center"> <hr>)",
        R"(<p align="center"><big><em><strong><big><big><big><font color="#0000FF" face="Arial">- </font><font color="#FF0000" face="Arial">)",
        R"(Acme Promotions</font><font color="#0000FF" face="Arial"> -</big></big></big></strong></em></big><br>)",
        R"(</font><font color="#400080" face="Arial"><strong>s&nbsp; u&nbsp; b&nbsp; m&nbsp; i&nbsp;)",
        R"(s&nbsp; s&nbsp; i &nbsp; o&nbsp; n&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; r&nbsp;e&nbsp; p&nbsp; o&nbsp; r&nbsp; t</strong></font></p> <hr> <div align="center"><center>)",
        R"(<table border="4" width="450" bordercolor="#000080" bordercolorlight="#0000FF" bordercolordark="#000080" cellspacing="0">)",
        R"(<tr> <td colspan="2" bgcolor="#000000"><font face="Arial" color="#FFFF00">c u r r e n t&nbsp;&nbsp;&nbsp; s u b m i s s i o n . . .</font></td> </tr>)",
        run + "Date:" + runMid + "12/16/2026" + end,
        run + "Submission Started:" + runMid + "10:19:12 AM" + end,
        run + "Submission Completed:" + runMid + "10:21:40 AM" + end,
        run + "Engine Total:" + runMid + "3" + end,
        run + "Success Count:" + runMid + "2" + end,
        run + "Faliure Count:" + runMid + "1" + end,
        R"(<tr> <td colspan="2" bgcolor="#000000"><font face="Arial" color="#FFFF00">s i t e&nbsp;&nbsp;&nbsp; d a t a . . .</font></td> </tr>)",
        site + "Web Page:" + siteMid + "http://www.acme.test/" + end,
        site + "Title:" + R"(</font><td bgcolor="#400080"><font color="#FFFF80" face="Arial">)" +
            "Acme &lt;Widgets&gt;" + end,
        site + "Description:" + siteMid + "Widgets for all. Since 1999. " + end,
        site + "Category:" + siteMid + "Business &amp; Economy" + end,
        site + "Keywords:" + siteMid + kKeywords + end,
        R"(<tr> <td colspan="2" bgcolor="#000000"><font face="Arial" color="#FFFF00">)",
        R"(2     s u c c e s s f u l&nbsp;&nbsp;&nbsp; s u b m i s s i o n s . . . </font></td> </tr>)",
        entry,
        "AltaVista" + end,
        entry,
        "Excite" + end,
        R"(<tr> <td bgcolor="#400080" colspan="2"><small><small><font face="Arial" color="#FF0000">*Many directories and engines take weeks to add your submission.<br>)",
        R"(*Many directories have limited capacity and may be full.</font></small></small></td> </tr>)",
        R"(<tr> <td colspan="2" bgcolor="#400080">&nbsp;</td> </tr>)",
        R"(<tr> <td colspan="2" bgcolor="#000000"><font face="Arial" color="#FFFF00">1     f a i l e d&nbsp;&nbsp;&nbsp; s u b m i s s i o n s . . .</font></td> </tr>)",
        entry + "Skipped: Lycos" + end,
        R"(<tr> <td colspan="2" bgcolor="#400080"><font face="Arial" color="#FF0000"><small><small>Submission failures can be the result of many variables, )",
        R"(including a down site, heavy traffic, poor connections, sites being moved, etc.</small></small></font></td> </tr>)",
        R"(</table> </center></div></div> <hr> <p align="center"><small><font face="Arial"><small>Report Generated by </small><em><font color="#FF0000"><strong>Acme Promotions</strong></font></em> - <a)",
        R"(href="http://promo.test/"><font color="#0000FF">http://promo.test/</font></a></p> <hr> </body> </html>)",
    };
}

// Every file below a folder, as relative paths.
std::set<std::string> filesBelow(const std::filesystem::path& folder) {
    std::set<std::string> files;
    // Folders are listed as well as files, so even an empty folder made by mistake would show. The
    // set makes the result independent of the order in which the file system returns the entries.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

class SubmissionReportTest : public ::testing::Test {
protected:
    // Declared before base, whose initial value is built from it; members are initialised in the
    // order of declaration.
    test::TempDir dir;
    std::filesystem::path base = dir / "base";
    RecordingHost host;
    AppSettings settings;
    SubmissionRun run = finishedSite();
    SiteRecord record = site();

    // Only base itself is made here. Its reports folder is left out, so that tests can see whether
    // saving creates it.
    SubmissionReportTest() {
        std::filesystem::create_directories(base);
        settings.goldName = "Acme Promotions";
        settings.goldUrl = "http://promo.test/";
    }
    // Called anew for each save, so that changes a test has made to the settings, run or record
    // take effect.
    ReportContext context() { return ReportContext{host, base, settings, run, record}; }
    // The date is written out here because these values reach the report without a host; it has to
    // equal what RecordingHost::shortDate returns, as both ways are compared with the same
    // expected lists.
    SubmissionReportValues values() {
        return {settings.goldName, settings.goldUrl, "12/16/2026", run, record};
    }
};

} // namespace

TEST_F(SubmissionReportTest, TextReportLineByLine) {
    EXPECT_EQ(submissionReportText(values()), expectedText());
}

// The title and category carry "<" and "&"; the other values are plain and go in as they are.
TEST_F(SubmissionReportTest, HtmlReportLineByLineWithValuesEscaped) {
    EXPECT_EQ(submissionReportHtml(values()), expectedHtml());
}

// Puts markup into the values that the fixture leaves plain, namely the name, the address and the
// entries of both lists. A quote matters most in the address, which also stands inside an href
// attribute that a bare quote would end.
TEST_F(SubmissionReportTest, HtmlReportNameAddressAndEntriesCannotLeaveTheirPlace) {
    settings.goldName = "Beta <Shop> & Co";
    settings.goldUrl = R"(http://promo.test/"><script>x</script>)";
    run.successList = {"<b>Engine</b>"};
    run.failureList = {"Skipped: \"Q&A\""};
    const auto html = submissionReportHtml(values());
    EXPECT_TRUE(html[0].starts_with(
        "<html> <head> <title>Beta &lt;Shop&gt; &amp; Co Submission Report</title>"));
    EXPECT_EQ(html[22], "&lt;b&gt;Engine&lt;/b&gt;</font></td> </tr>");
    EXPECT_NE(html[27].find(">Skipped: &quot;Q&amp;A&quot;</font>"), std::string::npos);
    // The address appears twice in the last line, as the link target and as its text, and both
    // have to be escaped.
    EXPECT_EQ(
        html.back(),
        R"(href="http://promo.test/&quot;&gt;&lt;script&gt;x&lt;/script&gt;"><font color="#0000FF">http://promo.test/&quot;&gt;&lt;script&gt;x&lt;/script&gt;</font></a></p> <hr> </body> </html>)");
}

TEST_F(SubmissionReportTest, EmptyListsAndEmptyValuesKeepEverySection) {
    run.successList.clear();
    run.failureList.clear();
    record = SiteRecord{};
    settings.goldName.clear();

    const auto text = submissionReportText(values());
    // Two successes and one failure at one line each are gone, which leaves 42 - 3 = 39 lines. The
    // assertion stops the test on a mismatch, so the indexes below stay within the list.
    ASSERT_EQ(text.size(), expectedText().size() - 3);
    // The space that separates the name from the words stays even when the name is empty.
    EXPECT_EQ(text[1], " Submission Report");
    EXPECT_EQ(text[6], "Engine Total         : 0");
    EXPECT_EQ(text[14], "Keywords             : " + std::string(17, ' '));
    // The blank line after the heading and the one before the closing rule now stand next to each
    // other, since no entry comes between them.
    EXPECT_EQ(std::vector<std::string>(text.begin() + 18, text.begin() + 24),
              (std::vector<std::string>{kSingle, "0 Successful Submissions...", kSingle, "", "",
                                        kSingle}));
    EXPECT_EQ(std::vector<std::string>(text.begin() + 29, text.begin() + 35),
              (std::vector<std::string>{kSingle, "0 Unsuccessful Submissions...", kSingle, "", "",
                                        kSingle}));

    const auto html = submissionReportHtml(values());
    // A success takes two lines and a failure one, so 2 * 2 + 1 = 5 lines disappear.
    ASSERT_EQ(html.size(), expectedHtml().size() - 5);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(html[0].rfind("<html> <head> <title> Submission Report</title>", 0), 0u);
    EXPECT_EQ(html[20].rfind("0     s u c c e s s f u l", 0), 0u);
    // The heading of the failures moves up by the four lines of the two successes, from 28 to 24.
    EXPECT_NE(html[24].find(">0     f a i l e d"), std::string::npos);
}

TEST_F(SubmissionReportTest, ManualReportsGoToTheChosenFileAndAreConfirmed) {
    // A folder that does not exist is not made, and nothing is confirmed.
    EXPECT_THROW(savetext(context(), ReportMode::Manual, dir / "chosen/report.txt"),
                 std::runtime_error);
    EXPECT_TRUE(host.messages.empty());
    std::filesystem::create_directories(dir / "chosen");

    // The old content is far longer than the report, so any part of it left behind would show up
    // as extra text.
    dir.write("chosen/report.txt", std::string(20000, 'x')); // replaced whole
    savetext(context(), ReportMode::Manual, dir / "chosen/report.txt");
    EXPECT_EQ(splitCrLf(dir.read("chosen/report.txt")), expectedText());

    savehtm(context(), ReportMode::Manual, dir / "chosen/report.htm");
    EXPECT_EQ(splitCrLf(dir.read("chosen/report.htm")), expectedHtml());

    EXPECT_EQ(host.messages, (std::vector<std::string>{"Your Text report has been saved",
                                                       "Your HTML report has been saved"}));
    // Saving by hand must not create the folder that automatic reports use.
    EXPECT_FALSE(std::filesystem::exists(base / "reports"));
    // The path may be left out of the call, but in manual mode there is then nowhere to write, and
    // that is an error.
    EXPECT_THROW(savetext(context(), ReportMode::Manual), std::invalid_argument);
}

TEST_F(SubmissionReportTest, AutomaticReportsGoToReportsUnderTheTitleWithoutAWord) {
    // Automatic mode takes its name from the title and pays no attention to the path; the listing
    // below would show ignored.htm if it had been written.
    savehtm(context(), ReportMode::Automatic, dir / "ignored.htm");
    savetext(context(), ReportMode::Automatic);
    // The title goes into the file name as it stands, with its angle brackets, although the page
    // itself shows them escaped.
    EXPECT_EQ(splitCrLf(dir.read("base/reports/Acme <Widgets>.htm")), expectedHtml());
    EXPECT_EQ(splitCrLf(dir.read("base/reports/Acme <Widgets>.txt")), expectedText());
    EXPECT_TRUE(host.messages.empty());
    // The listing starts at the temporary folder rather than at base, so a file written beside
    // base would be noticed too.
    EXPECT_EQ(filesBelow(dir.path()),
              (std::set<std::string>{"base", "base/reports", "base/reports/Acme <Widgets>.htm",
                                     "base/reports/Acme <Widgets>.txt"}));

    // A second site of the same title replaces the first one's report.
    run.successList = {"Only"};
    savetext(context(), ReportMode::Automatic);
    EXPECT_EQ(splitCrLf(dir.read("base/reports/Acme <Widgets>.txt"))[7],
              "Success Count        : 1");
}

// An automatic report is named after the title, so a title with a separator, a drive-like prefix,
// a control character or a dot name could point outside reports or to no usable name. Each one has
// to raise ReportTitleError before anything is created, for both kinds of report.
TEST_F(SubmissionReportTest, TitlesThatAreNotOneFileNameInReportsWriteNothing) {
    // The explicit length of 5 keeps the NUL and the "x" after it; without it the string would end
    // at "nul".
    const std::string titles[] = {
        ".",       "..",        "../outside",  "../../etc/passwd", "sub/dir",
        "/abs",    "a\\b",      "..\\up",      "C:evil",           std::string("nul\0x", 5),
        "tab\tin", "line\nend", "return\rend", "bell\x07",         "del\x7F",
    };
    // The folder is made before the first listing, so its creation by a save cannot be mistaken
    // for a written report.
    std::filesystem::create_directories(base / "reports");
    const auto before = filesBelow(dir.path());
    for (const std::string& title : titles) {
        record.title = title;
        EXPECT_THROW(savehtm(context(), ReportMode::Automatic), ReportTitleError) << title;
        // A plain try block is used because the text of the error is checked too, which
        // EXPECT_THROW does not allow.
        try {
            savetext(context(), ReportMode::Automatic);
            ADD_FAILURE() << "no error for '" << title << "'";
        } catch (const ReportTitleError& error) {
            EXPECT_NE(std::string(error.what()).find("cannot be used as a file name"),
                      std::string::npos);
        }
        EXPECT_EQ(filesBelow(dir.path()), before) << title;
    }
    EXPECT_TRUE(host.messages.empty());
}

// The counterpart of the refused titles: three dots, a leading or trailing dot, spaces,
// punctuation and UTF-8 all stay unchanged. The extension is simply added, so an empty title gives
// "/base/reports/.htm" and "..." gives "....htm".
TEST(AutomaticReportPath, KeepsOddButHarmlessTitlesInsideReports) {
    for (const std::string title :
         {"", "...", ".hidden", " spaced ", "What's new? <b>*", "caf\xC3\xA9 | bar", "trailing."}) {
        EXPECT_EQ(automaticReportPath("/base", title, ".htm"),
                  std::filesystem::path("/base/reports") / (title + ".htm"));
    }
}
