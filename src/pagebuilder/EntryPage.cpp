#include "pagebuilder/EntryPage.h"

#include "settings/AppSettings.h"
#include "util/FileIo.h"
#include "util/HtmlText.h"

#include <algorithm>

namespace torvane {

namespace {

constexpr const char* kTableStart = "<table border=\"4\" width=\"70%\" cellspacing=\"0\" "
                                    "cellpadding=\"0\" bordercolor=\"#000080\"";
constexpr const char* kTableColours = "bordercolorlight=\"#0000C6\" bordercolordark=\"#000080\">";

// A value inside a double-quoted attribute.
std::string quoted(const std::string& value) {
    return "\"" + htmlEscaped(value) + "\"";
}

// The address as a string of the forwarding script. A script element's text is not HTML, so
// character references would reach the browser as typed: the quote and the backslash are escaped
// for the script's string instead, and "<" as \x3C so that "</script>" cannot end the element.
std::string scriptString(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '<')
            out += "\\x3C";
        else
            out += c;
    }
    return out + "\"";
}

// K1 to K16 joined by ", ", empty keywords keeping their separators.
std::string keywordList(const EntryPage& page) {
    std::string list;
    for (int i = 0; i < EntryPage::kKeywordCount; ++i) {
        if (i > 0)
            list += ", ";
        list += page.keys[static_cast<size_t>(i)];
    }
    return list;
}

// The title, the description and the sixteen keywords, one space between neighbours.
std::string wordRun(const EntryPage& page) {
    std::string run = page.title + " " + page.description;
    for (const std::string& key : page.keys)
        run += " " + key;
    return run;
}

class PageWriter {
public:
    void line(const std::string& text) { text_ += text + "\r\n"; }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

} // namespace

void EntryPage::fillFromSite(const SiteRecord& site) {
    title = site.title;
    description = site.title;
    std::copy_n(site.keys.begin(), kKeywordCount, keys.begin());
}

FileChoice entryPageFileChoice() {
    FileChoice choice;
    choice.title = "Save Page to your Web Server";
    choice.filter = "HTML files|*.HTM;*.HTML";
    choice.defaultExtension = "HTM";
    choice.initialName = "siteindex.htm";
    return choice;
}

std::optional<std::string> entryPageRefusal(const EntryPage& page) {
    // Only an empty title is refused (a single blank passes), and only the untouched link: an
    // empty one is taken as it is.
    if (page.title.empty())
        return "You Must Enter a Site Title.";
    if (page.link == EntryPage::kUntouchedLink)
        return "You Must Enter your home page, or a page this file will link to.";
    return std::nullopt;
}

std::string entryPageText(const EntryPage& page, const std::string& makerHomePage) {
    // Every value stands in HTML text or in an attribute (quoted() escapes those itself), so the
    // title, the description and the word run are escaped once here.
    const std::string t = htmlEscaped(page.title);
    const std::string d = htmlEscaped(page.description);
    const std::string& u = page.link;
    const auto& k = page.keys;
    const std::string words = htmlEscaped(wordRun(page));

    PageWriter out;
    out.line("<html>");
    out.line("<head><scrolling=\"no\">");
    out.line("<META name=\"description\" content=" + quoted(page.description) + ">");
    out.line("<META name=\"keywords\" content=" + quoted(keywordList(page)) + ">");
    out.line("<TITLE>" + t + "</TITLE>");
    if (page.forward) {
        out.line("<script language=\"JavaScript\">");
        out.line("bName = navigator.appName;");
        out.line("if (bName == \"Netscape\" )");
        out.line("window.location=" + scriptString(u) + ";");
        out.line("else");
        out.line("window.location=" + scriptString(u));
        out.line("</script>");
    }
    out.line("</head>");
    out.line("<body bgcolor=\"#000000\">");
    out.line("<div align=\"center\"><center>");
    out.line("<!-- " + t + " -->");
    out.line("<input type=\"hidden\" name=" + quoted(k[0] + ", " + k[1] + ", " + k[2]) +
             "value=" + quoted(k[3] + ", " + k[4] + ", " + k[5]) + ">");
    out.line(kTableStart);
    out.line(kTableColours);
    out.line("<tr>");
    out.line("<td width=\"100%\" bgcolor=\"#000066\"><h1 align=\"center\"><font "
             "color=\"#000066\" face=\"Arial\"><small><small><small><small><small><small>");
    out.line(words + "<br>");
    out.line("</small></small></small></small></small></small></font><font color=\"#FFFF00\" "
             "face=\"Arial\">" +
             t + "</font></h1>");
    if (!page.image.empty())
        out.line("<p align=\"center\"><img src=" + quoted(page.image) +
                 " alt=" + quoted(page.description) + ">");
    if (page.forward) {
        out.line("<BR><BR><p align=\"center\"><font face=\"Arial\" "
                 "color=\"#C0C0C0\"><strong><BR>LJava Script Loading. Please");
        out.line("wait.</strong></font><br>");
        out.line("<font face=\"Arial\" color=\"#FFFF00\"><a href=" + quoted(u) +
                 ">Click here</a> </font>");
        out.line("<font face=\"Arial\" color=\"#C0C0C0\">if you do not have a java compliant "
                 "browser</font></p>");
    } else {
        out.line("<BR><BR>");
        out.line("<font face=\"Arial\" color=\"#FFFFFF\"><B><CENTER><a href=" + quoted(u) +
                 ">Click here</a> </font>");
        out.line("<font face=\"Arial\" color=\"#FFFFFF\">to enter</B></CENTER></font></p>");
    }
    out.line("<p align=\"center\">&nbsp;</td>");
    out.line("</tr>");
    out.line("</table>");
    out.line("</center></div><div align=\"center\"><center>");
    out.line(kTableStart);
    out.line(kTableColours);
    out.line("<tr>");
    out.line("<td width=\"100%\" bgcolor=\"#000066\"><h1 align=\"center\"><small><font "
             "face=\"Arial\"");
    out.line("color=\"#FFFFFF\"><small>" + d + "</small></font></small></h1>");
    out.line("<p align=\"center\"><small><small><small><small><font color=\"#000066\" "
             "face=\"Arial\">");
    out.line(words + " ");
    out.line(words + " ");
    out.line(words + "</font></td>");
    out.line("</small></small></small></small></tr>");
    out.line("</table>");
    out.line("</center></div>");
    out.line("<BR><BR><BR><BR>");
    out.line("<p align=\"center\"><font face=\"Arial\" color=\"#FFFF00\"><small><small>Page "
             "generated by</font><font");
    out.line("face=\"Arial\" color=\"#00FFFF\"> </font><font face=\"Arial\" "
             "color=\"#FF0000\"><em><strong>Torvane</strong></em></font><font");
    out.line("face=\"Arial\" color=\"#00FFFF\"> </font><font face=\"Arial\" "
             "color=\"#FFFF00\">- Search Engine");
    out.line("Submission Software by</font><a href=" + quoted(makerHomePage) +
             "><font face=\"Arial\"");
    out.line("color=\"#00FFFF\"> Quillon</small></small></font></a></p>");
    out.line("</body>");
    out.line("</html>");
    return out.take();
}

std::string entryPageText(const EntryPage& page) {
    // The footer names the maker; its link is the address reports carry until the user sets
    // their own.
    return entryPageText(page, AppSettings().goldUrl);
}

void writeEntryPage(const std::filesystem::path& file, const EntryPage& page) {
    writeChosenFile(file, entryPageText(page));
}

std::string entryPageWrittenMessage(const std::string& fileName) {
    return "An HTML file named: " + fileName +
           " has been created.  Make sure this is in a directory with your web documents and add "
           "it to your site database for submission.";
}

} // namespace torvane
