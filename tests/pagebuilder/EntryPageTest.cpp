/*
 * Compares the HTML from entryPageText with expected text, in full for the forwarding and the link
 * form of the page and by fragments for escaping and empty fields. The full texts are put together
 * from headStart, bodyStart and pageEnd, with only the parts that differ between the two forms
 * written out in the tests. Further tests cover the checks of entryPageRefusal, filling a page
 * from a site record and writing the page to disk.
 */
#include "pagebuilder/EntryPage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::TempDir;

namespace {

// The last line gets its CRLF too, so blocks can be joined with a plain + and still keep one line
// end between them.
std::string crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Leaves forward and image at their defaults, which give the link form without a picture.
EntryPage samplePage() {
    EntryPage page;
    page.title = "Widgets \"<Best>\""; // escaped wherever it stands
    page.description = "All widgets";
    // Numbers the keywords from 1, so keys[0] is "k1" and the last is "k16". A keyword out of
    // place or left out then shows in the text.
    for (int i = 0; i < EntryPage::kKeywordCount; ++i)
        page.keys[static_cast<size_t>(i)] = "k" + std::to_string(i + 1);
    page.link = "http://www.example.com/";
    return page;
}

// Title, description and all keywords joined by single spaces, with the title already escaped. The
// page repeats this run in its heading and three times near its end.
const std::string kWords = "Widgets &quot;&lt;Best&gt;&quot; All widgets k1 k2 k3 k4 k5 k6 k7 k8 "
                           "k9 k10 k11 k12 k13 k14 k15 k16";
// The page breaks the line inside this tag, so kTable has no closing ">". It must be followed by
// kTableColours, which supplies it.
const std::string kTable = "<table border=\"4\" width=\"70%\" cellspacing=\"0\" cellpadding=\"0\" "
                           "bordercolor=\"#000080\"";
const std::string kTableColours = "bordercolorlight=\"#0000C6\" bordercolordark=\"#000080\">";

// From the line after the forwarding block to the end, which both forms share.
std::string pageEnd() {
    // The text is compared byte for byte, including tag order, spaces and where the lines break. A
    // tidier tag here has to go together with the same change in the generator, or both full-page
    // tests fail.
    return crlf({
        "<p align=\"center\">&nbsp;</td>",
        "</tr>",
        "</table>",
        "</center></div><div align=\"center\"><center>",
        kTable,
        kTableColours,
        "<tr>",
        "<td width=\"100%\" bgcolor=\"#000066\"><h1 align=\"center\"><small><font face=\"Arial\"",
        "color=\"#FFFFFF\"><small>All widgets</small></font></small></h1>",
        "<p align=\"center\"><small><small><small><small><font color=\"#000066\" face=\"Arial\">",
        kWords + " ",
        kWords + " ",
        kWords + "</font></td>",
        "</small></small></small></small></tr>",
        "</table>",
        "</center></div>",
        "<BR><BR><BR><BR>",
        "<p align=\"center\"><font face=\"Arial\" color=\"#FFFF00\"><small><small>Page generated "
        "by</font><font",
        "face=\"Arial\" color=\"#00FFFF\"> </font><font face=\"Arial\" "
        "color=\"#FF0000\"><em><strong>Torvane</strong></em></font><font",
        "face=\"Arial\" color=\"#00FFFF\"> </font><font face=\"Arial\" color=\"#FFFF00\">- Search "
        "Engine",
        "Submission Software by</font><a href=\"https://maker.example/\"><font face=\"Arial\"",
        "color=\"#00FFFF\"> Quillon</small></small></font></a></p>",
        "</body>",
        "</html>",
    });
}

std::string headStart() {
    // In the meta tag the keywords are joined by a comma and a space, unlike in kWords.
    return crlf({
        "<html>",
        "<head><scrolling=\"no\">",
        "<META name=\"description\" content=\"All widgets\">",
        "<META name=\"keywords\" content=\"k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11, k12, k13, "
        "k14, k15, k16\">",
        "<TITLE>Widgets &quot;&lt;Best&gt;&quot;</TITLE>",
    });
}

std::string bodyStart() {
    // The first three keywords become the field's name and the next three its value, with no space
    // before "value". The title is escaped inside the HTML comment as well.
    return crlf({
        "</head>",
        "<body bgcolor=\"#000000\">",
        "<div align=\"center\"><center>",
        "<!-- Widgets &quot;&lt;Best&gt;&quot; -->",
        "<input type=\"hidden\" name=\"k1, k2, k3\"value=\"k4, k5, k6\">",
        kTable,
        kTableColours,
        "<tr>",
        "<td width=\"100%\" bgcolor=\"#000066\"><h1 align=\"center\"><font color=\"#000066\" "
        "face=\"Arial\"><small><small><small><small><small><small>",
        kWords + "<br>",
        "</small></small></small></small></small></small></font><font color=\"#FFFF00\" "
        "face=\"Arial\">Widgets &quot;&lt;Best&gt;&quot;</font></h1>",
    });
}

} // namespace

// Forwarding adds two blocks: a script between headStart and bodyStart, and a notice with a link
// for browsers that do not run it. Both carry the same address. The image takes the description as
// its alt text.
TEST(EntryPage, ForwardingPageWithImageLineByLine) {
    EntryPage page = samplePage();
    page.forward = true;
    page.image = "logo.gif";
    const std::string expected =
        headStart() +
        crlf({
            "<script language=\"JavaScript\">",
            "bName = navigator.appName;",
            "if (bName == \"Netscape\" )",
            "window.location=\"http://www.example.com/\";",
            "else",
            "window.location=\"http://www.example.com/\"",
            "</script>",
        }) +
        bodyStart() +
        crlf({
            "<p align=\"center\"><img src=\"logo.gif\" alt=\"All widgets\">",
            "<BR><BR><p align=\"center\"><font face=\"Arial\" color=\"#C0C0C0\"><strong><BR>LJava "
            "Script Loading. Please",
            "wait.</strong></font><br>",
            "<font face=\"Arial\" color=\"#FFFF00\"><a href=\"http://www.example.com/\">Click "
            "here</a> </font>",
            "<font face=\"Arial\" color=\"#C0C0C0\">if you do not have a java compliant "
            "browser</font></p>",
        }) +
        pageEnd();
    EXPECT_EQ(entryPageText(page, "https://maker.example/"), expected);
}

// With forward unset there is no script, so headStart is followed directly by bodyStart. With no
// image the picture's line is left out and the block opens with "<BR><BR>".
TEST(EntryPage, LinkPageWithoutImageLineByLine) {
    const std::string expected =
        headStart() + bodyStart() +
        crlf({
            "<BR><BR>",
            "<font face=\"Arial\" color=\"#FFFFFF\"><B><CENTER><a "
            "href=\"http://www.example.com/\">Click here</a> </font>",
            "<font face=\"Arial\" color=\"#FFFFFF\">to enter</B></CENTER></font></p>",
        }) +
        pageEnd();
    EXPECT_EQ(entryPageText(samplePage(), "https://maker.example/"), expected);
}

// Data that would end an attribute, open a tag or end the script: each value is escaped for the
// place it stands in, and none of it can leave that place.
TEST(EntryPage, DataIsEscapedForAttributesTextAndTheScript) {
    EntryPage page;
    page.title = "T";
    page.description = "Say \"hi\" & <go>";
    page.keys[0] = "a&b";
    // Slots 1 and 2 stay empty, so the expected list reads "a&amp;b, , , " before this one. Slot 3
    // is also the first of the hidden field's value, which puts the quote right at the start of an
    // attribute.
    page.keys[3] = "\"><x";
    // One value with a quote, a backslash and a closing script tag, each of which needs different
    // treatment in the script and in the href.
    page.link = "http://x.test/?q=\"a\\b\"</script><script>alert(1)</script>";
    page.image = "logo\".gif";
    page.forward = true;
    const std::string text = entryPageText(page, "https://maker.example/");

    // The link shows the two rules side by side. In the script a quote becomes \", a backslash is
    // doubled and "<" becomes \x3C. In the href they become &quot;, an unchanged backslash and
    // &lt;.
    for (const std::string& line : {
             std::string("<META name=\"description\" content=\"Say &quot;hi&quot; &amp; "
                         "&lt;go&gt;\">"),
             std::string("<META name=\"keywords\" content=\"a&amp;b, , , &quot;&gt;&lt;x, "),
             std::string("window.location=\"http://x.test/?q=\\\"a\\\\b\\\"\\x3C/"
                         "script>\\x3Cscript>alert(1)\\x3C/script>\";\r\n"),
             std::string("<input type=\"hidden\" name=\"a&amp;b, , \"value=\"&quot;&gt;&lt;x, , "
                         "\">"),
             std::string("<img src=\"logo&quot;.gif\" alt=\"Say &quot;hi&quot; &amp; "
                         "&lt;go&gt;\">"),
             std::string("<a href=\"http://x.test/?q=&quot;a\\b&quot;&lt;/"
                         "script&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">Click here</a>"),
             std::string("<small>Say &quot;hi&quot; &amp; &lt;go&gt;</small>"),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The one script element is the page's own.
    EXPECT_EQ(text.find("<script"), text.rfind("<script"));
    // The first and the last match at the same position mean there is just one, so the link's own
    // "</script>" did not survive.
    EXPECT_EQ(text.find("</script>"), text.rfind("</script>"));
}

// Sixteen empty keywords still give 15 separators in the meta tag and 16 spaces after "T D", since
// each keyword keeps the space before it. An empty link is accepted and leads to an empty address
// in both the script and the href.
TEST(EntryPage, EmptyKeywordsKeepTheirSeparatorsAndEmptyLinkIsTaken) {
    EntryPage page;
    page.title = "T";
    page.description = "D";
    page.link = "";
    page.forward = true;
    ASSERT_EQ(entryPageRefusal(page), std::nullopt);
    // Leaves out the second argument, so the footer falls back to its default address.
    const std::string text = entryPageText(page);
    EXPECT_NE(text.find("<META name=\"keywords\" content=\", , , , , , , , , , , , , , , \">\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nT D                <br>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nwindow.location=\"\";\r\n"), std::string::npos);
    EXPECT_NE(text.find("<a href=\"\">Click here</a>"), std::string::npos);
    EXPECT_NE(text.find("<input type=\"hidden\" name=\", , \"value=\", , \">"), std::string::npos);
    // The footer links to the address reports carry by default.
    EXPECT_NE(text.find("<a href=\"https://torvane.example/\">"), std::string::npos);
}

TEST(EntryPage, OnlyAnEmptyTitleAndTheUntouchedLinkAreRefused) {
    EntryPage page;
    page.title = "";
    page.link = "http://www.example.com/";
    EXPECT_EQ(entryPageRefusal(page), "You Must Enter a Site Title.");
    // A single space counts as a title, because the check is for an empty string and trims
    // nothing.
    page.title = " ";
    EXPECT_EQ(entryPageRefusal(page), std::nullopt);
    page.link = "http://";
    EXPECT_EQ(entryPageRefusal(page),
              "You Must Enter your home page, or a page this file will link to.");
    page.title = "";
    EXPECT_EQ(entryPageRefusal(page), "You Must Enter a Site Title."); // the title is checked first
    page.title = "T";
    page.link = "HTTP://";
    EXPECT_EQ(entryPageRefusal(page), std::nullopt);
}

TEST(EntryPage, FillingFromTheSiteTakesTheTitleTwiceAndSixteenKeywords) {
    SiteRecord site;
    site.title = "Site title";
    site.desc = "Site description";
    // Fills every slot the record has, so "key16" at the back of the page's list shows that the
    // first sixteen were taken in order.
    for (int i = 0; i < SiteRecord::kKeywordCount; ++i)
        site.keys[static_cast<size_t>(i)] = "key" + std::to_string(i + 1);
    EntryPage page;
    // Values typed beforehand, to tell what filling overwrites from what it leaves alone: the
    // title, description and keywords are replaced, while link, image and forward stay.
    page.title = "typed";
    page.description = "typed";
    page.link = "http://home.example/";
    page.image = "logo.gif";
    page.forward = true;

    page.fillFromSite(site);

    EXPECT_EQ(page.title, "Site title");
    // The description gets the site's title and not its desc, so the two fields end up equal.
    EXPECT_EQ(page.description, "Site title");
    EXPECT_EQ(page.keys.front(), "key1");
    EXPECT_EQ(page.keys.back(), "key16");
    EXPECT_EQ(page.link, "http://home.example/");
    EXPECT_EQ(page.image, "logo.gif");
    EXPECT_TRUE(page.forward);
}

TEST(EntryPage, WritingReplacesTheFileWholeAndReportsFailures) {
    TempDir dir;
    EntryPage page = samplePage();
    // Longer than the page, so a write that did not cut the old file would leave a tail of "x".
    // The second write has a shorter title and checks the same for one page over another.
    dir.write("siteindex.htm", std::string(100000, 'x'));
    writeEntryPage(dir / "siteindex.htm", page);
    page.title = "Second";
    writeEntryPage(dir / "siteindex.htm", page);
    EXPECT_EQ(dir.read("siteindex.htm"), entryPageText(page));

    // Missing folders are not created: the failure reaches the caller as a std::runtime_error,
    // which has to be handled there.
    EXPECT_THROW(writeEntryPage(dir / "no/such/folder/page.htm", page), std::runtime_error);
}
