// The modern entry page: what it carries for a full and a sparse site, escaping for each place
// site data goes, and an HTML5 check by Debian's tidy.

#include "pagebuilder/ModernPage.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace torvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The sample site the tests share. Its text is in single-byte Windows-1252, where \xE9 is an e
// with an acute accent, so the page text has to be converted to UTF-8 on the way. Key slots 3 and
// 4 stay unset, which makes the keyword list skip a gap as well as the repeated word.
SiteRecord fullSite() {
    SiteRecord site;
    site.title = "Caf\xE9 Widgets";
    // The line break inside the description must come out as a single space, since the text ends
    // up in one attribute value.
    site.desc = "Hand-made widgets\r\nsince 1998";
    site.keys[0] = "widgets";
    site.keys[1] = "Widgets"; // the same keyword again
    site.keys[2] = "caf\xE9";
    site.keys[5] = "gears";
    site.company = "Widget Works Ltd";
    site.address = "1 Mill Lane";
    site.city = "Leeds";
    site.state = "NA"; // a placeholder: left out
    site.zip = "LS1 4AP";
    site.country = "United Kingdom";
    site.phone = "+44 113 496 0000";
    site.email = "hello@widgets.example";
    return site;
}

// The link and image are set after the fill, so the arguments stand whatever the fill put there.
// An empty image means a page without one.
EntryPage pageFor(const SiteRecord& site, const std::string& link = "https://widgets.example/",
                  const std::string& image = "") {
    EntryPage page;
    fillModernPageFromSite(page, site);
    page.link = link;
    page.image = image;
    page.forward = true; // never a script, whatever the check box says
    return page;
}

// The JSON-LD block of a page, parsed.
nlohmann::json structuredData(const std::string& html) {
    // The line break after the tag is part of the search text, so the JSON handed to the parser
    // starts right behind it.
    const std::string open = "<script type=\"application/ld+json\">\n";
    const size_t start = html.find(open);
    // The first closing tag after the opening one ends the block, as it does in a browser. Site
    // data that carried a raw closing tag would cut the JSON short and make the parse throw. If
    // the opening tag is absent, start is npos and this search finds nothing either.
    const size_t end = html.find("</script>", start);
    if (start == std::string::npos || end == std::string::npos)
        return nullptr;
    return nlohmann::json::parse(html.substr(start + open.size(), end - start - open.size()));
}

// tidy (HTML Tidy 5) reads the page as HTML5 by its doctype: exit 0 means neither an error nor a
// warning.
void expectValidHtml5(const std::string& html) {
    test::TempDir dir;
    dir.write("page.html", html);
    // The page is named relative to the directory passed as the last argument, where it was just
    // written.
    test::ChildProcess tidy("/usr/bin/tidy", {"-quiet", "-errors", "-utf8", "page.html"},
                            dir.path());
    EXPECT_EQ(tidy.wait(), 0) << tidy.errors() << "\n" << html;
}

TEST(ModernPage, AFullSiteGetsEveryTagAndTheOrganization) {
    const std::string html =
        modernPageText(pageFor(fullSite(), "https://widgets.example/", "logo.png"), fullSite());
    expectValidHtml5(html);

    EXPECT_THAT(html, HasSubstr("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_THAT(html, HasSubstr("<title>Caf\xC3\xA9 Widgets</title>")); // UTF-8 now
    EXPECT_THAT(html, HasSubstr("<meta name=\"description\" content=\"Hand-made widgets since "
                                "1998\">"));
    // The trailing slash is already in the link here; the sparse site shows it being added.
    EXPECT_THAT(html, HasSubstr("<link rel=\"canonical\" href=\"https://widgets.example/\">"));
    EXPECT_THAT(html, HasSubstr("<meta property=\"og:title\" content=\"Caf\xC3\xA9 Widgets\">"));
    EXPECT_THAT(html, HasSubstr("<meta property=\"og:description\" content=\"Hand-made widgets "
                                "since 1998\">"));
    EXPECT_THAT(html, HasSubstr("<meta property=\"og:url\" content=\"https://widgets.example/\">"));
    // The image is given as the bare name logo.png. Sharing services and search engines read it
    // away from the page, so it is joined to the home page address.
    EXPECT_THAT(html, HasSubstr("<meta property=\"og:image\" "
                                "content=\"https://widgets.example/logo.png\">"));
    // Six slots give three items: "Widgets" repeats "widgets" apart from its capital, and the
    // unset slots add no empty items.
    EXPECT_THAT(html, HasSubstr("<ul class=\"keywords\">\n<li>widgets</li>\n<li>caf\xC3\xA9</li>\n"
                                "<li>gears</li>\n</ul>"));
    EXPECT_THAT(html, HasSubstr("<a href=\"https://widgets.example/\">Visit Caf\xC3\xA9 "
                                "Widgets</a>"));
    EXPECT_THAT(html, HasSubstr("<address>\nWidget Works Ltd<br>\n1 Mill Lane<br>\nLS1 4AP Leeds "
                                "United Kingdom<br>\n"));
    // No redirect of any kind, no hidden text.
    EXPECT_THAT(html, Not(HasSubstr("location")));
    EXPECT_THAT(html, Not(HasSubstr("http-equiv")));
    EXPECT_THAT(html, Not(HasSubstr("hidden")));

    const nlohmann::json data = structuredData(html);
    EXPECT_EQ(data["@context"], "https://schema.org");
    const nlohmann::json& website = data["@graph"][0];
    EXPECT_EQ(website["@type"], "WebSite");
    EXPECT_EQ(website["url"], "https://widgets.example/");
    EXPECT_EQ(website["name"], "Caf\xC3\xA9 Widgets");
    // The web site names its publisher by reference: the home page address plus a fragment, not a
    // second copy of the organization.
    EXPECT_EQ(website["publisher"]["@id"], "https://widgets.example/#organization");
    const nlohmann::json& organization = data["@graph"][1];
    EXPECT_EQ(organization["@type"], "Organization");
    EXPECT_EQ(organization["name"], "Widget Works Ltd");
    EXPECT_EQ(organization["email"], "hello@widgets.example");
    EXPECT_EQ(organization["telephone"], "+44 113 496 0000");
    EXPECT_EQ(organization["logo"], "https://widgets.example/logo.png");
    // The whole object is compared, so this also proves that the placeholder state "NA" adds no
    // region member.
    EXPECT_EQ(organization["address"], (nlohmann::json{{"@type", "PostalAddress"},
                                                       {"streetAddress", "1 Mill Lane"},
                                                       {"addressLocality", "Leeds"},
                                                       {"postalCode", "LS1 4AP"},
                                                       {"addressCountry", "United Kingdom"}}));
}

TEST(ModernPage, ASparseSiteLeavesOutWhatItDoesNotHave) {
    // The profile defaults of a site whose owner filled in only the title.
    SiteRecord site;
    site.title = "Plain";
    // Each placeholder has its own form: words, "NA", zeros for the zip and for the telephone
    // numbers, and a sample mail address. All must count as not filled in, otherwise the footer or
    // the organization would appear below.
    site.desc = "None Entered";
    site.company = site.address = site.city = site.country = "None Entered";
    site.state = "NA";
    site.zip = "00000";
    site.phone = site.fax = "000-000-0000";
    site.email = "webmaster@example.com";
    const EntryPage page = pageFor(site, "http://plain.example");
    EXPECT_EQ(page.description, "Plain"); // no description of its own: the title

    const std::string html = modernPageText(page, site);
    expectValidHtml5(html);
    // The link was given without a path; the canonical address gains the slash.
    EXPECT_THAT(html, HasSubstr("<link rel=\"canonical\" href=\"http://plain.example/\">"));
    EXPECT_THAT(html, Not(HasSubstr("og:image")));
    EXPECT_THAT(html, Not(HasSubstr("<img")));
    EXPECT_THAT(html, Not(HasSubstr("<ul")));
    EXPECT_THAT(html, Not(HasSubstr("<footer>")));
    EXPECT_THAT(html, Not(HasSubstr("None Entered")));
    const nlohmann::json data = structuredData(html);
    // An assertion that stops the test, because the next lines index the first entry. One entry
    // means there is no organization, and so the web site must not refer to a publisher either.
    ASSERT_EQ(data["@graph"].size(), 1u);
    EXPECT_EQ(data["@graph"][0]["@type"], "WebSite");
    EXPECT_FALSE(data["@graph"][0].contains("publisher"));
}

TEST(ModernPage, HostileDataIsEscapedForEachPlace) {
    SiteRecord site = fullSite();
    site.title = "Beta <Shop> & \"Co\" </script><script>alert(1)</script>";
    site.company = "</script><!-- \"Evil\" & Co";
    site.keys[0] = "<b>bold</b>";
    // Both arguments carry a double quote, which would end the attribute they are written into if
    // it were copied unchanged.
    EntryPage page =
        pageFor(site, "https://widgets.example/?a=1&b=\"2\"", "x\" onerror=\"alert(1)");
    // Bytes 81 and 9D have no character in Windows-1252 and must vanish, while the tab becomes a
    // space. The description is replaced after the fill, so it reaches the page text without the
    // fill having seen it.
    page.description = "D\x81\x9D with controls\ttab";

    const std::string html = modernPageText(page, site);
    expectValidHtml5(html);
    // An address is treated twice: the quote is percent-encoded as %22, then the ampersand is
    // written as an entity for HTML.
    EXPECT_THAT(html, HasSubstr("href=\"https://widgets.example/?a=1&amp;b=%222%22\""));
    EXPECT_THAT(html, HasSubstr("<title>Beta &lt;Shop&gt; &amp; &quot;Co&quot; &lt;/script&gt;"));
    EXPECT_THAT(html, HasSubstr("<li>&lt;b&gt;bold&lt;/b&gt;</li>"));
    // The image name is an address: its quote cannot end the attribute, nor make it malformed.
    EXPECT_THAT(html, HasSubstr("<img src=\"x%22%20onerror=%22alert(1)\""));
    EXPECT_THAT(html, HasSubstr("content=\"D with controls tab\""));
    // The only script element is the JSON-LD one, and it ends where it should.
    EXPECT_EQ(html.find("<script"), html.rfind("<script"));
    // Equal first and last positions mean a single occurrence. They would also be equal with none
    // at all, which the parse below rules out.
    EXPECT_EQ(html.find("</script>"), html.rfind("</script>"));
    const nlohmann::json data = structuredData(html);
    // The parser undoes the JSON escaping, so the name must return exactly as typed, without HTML
    // entities in it.
    EXPECT_EQ(data["@graph"][0]["name"], "Beta <Shop> & \"Co\" </script><script>alert(1)</script>");
    EXPECT_EQ(data["@graph"][1]["name"], "</script><!-- \"Evil\" & Co");
}

TEST(ModernPage, RefusesAPageWithoutATitleOrAFullHomePageAddress) {
    EntryPage page = pageFor(fullSite());
    // The unchanged page must pass first, so that each refusal below comes from the one field that
    // was altered.
    EXPECT_EQ(modernPageRefusal(page), std::nullopt);
    for (const char* link :
         {"http://", "", "widgets.example", "ftp://widgets.example/", "javascript:alert(1)"}) {
        page.link = link;
        // value_or turns a wrongly accepted link into an empty string, which fails the match and
        // prints the link instead of throwing.
        EXPECT_THAT(modernPageRefusal(page).value_or(""), HasSubstr("full address")) << link;
    }
    // A good link is put back so that only the title is at fault. A title of one space counts as
    // none.
    page.link = "https://widgets.example/";
    page.title = " ";
    EXPECT_EQ(modernPageRefusal(page), "You Must Enter a Site Title.");
}

} // namespace
} // namespace torvane
