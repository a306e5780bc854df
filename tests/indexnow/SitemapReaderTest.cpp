/*
 * Feeds sitemap documents to a SitemapReader in pieces and checks what comes out: the format, the
 * locations, the skipped entries, the warnings, or the error. The read helper drives the order the
 * reader needs, feed until it has had enough and then finish, and errorOf turns a SitemapError
 * into text that can be compared. Most inputs are small constants whose line numbers reappear in
 * the expected messages, so adding or removing a line in them changes the results.
 */
#include "indexnow/SitemapReader.h"
#include "indexnow/SitemapFixtures.h"

#include <gtest/gtest.h>

using namespace torvane;
using Strings = std::vector<std::string>;

namespace {

// Feeds the bytes in pieces of `piece` bytes, as a download would bring them.
Sitemap read(const std::string& bytes, size_t piece = 7) {
    // The name given here is the "map.xml" in the expected messages.
    SitemapReader reader("map.xml");
    for (size_t at = 0; at < bytes.size(); at += piece)
        if (!reader.feed(std::string_view(bytes).substr(at, piece)))
            break;
    return reader.finish();
}

// Catches errors from feed as well as finish, so a case need not know at which point its document
// is refused. Other exceptions pass through and fail the test.
std::string errorOf(const std::string& bytes) {
    try {
        read(bytes);
    } catch (const SitemapError& error) {
        return error.what();
    }
    return "no error";
}

// Turns the tally into the lines a user would see, so the cases can state skipped entries as plain
// text.
Strings skipLines(const Sitemap& sitemap) {
    Strings lines;
    for (const auto& reason : sitemap.skipped.reasons())
        lines.push_back(SkipTally::line(reason));
    return lines;
}

// Has no space at either end; the strings that use it add their own.
const std::string kNs = "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"";

const std::string kUrlset = R"(<?xml version="1.0" encoding="UTF-8"?>
<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9"
        xmlns:image="http://www.google.com/schemas/sitemap-image/1.1">
  <url>
    <loc>
      https://s.example/a?x=1&amp;y=2
    </loc>
    <lastmod>2026-01-01</lastmod>
    <image:image><image:loc>https://s.example/picture.png</image:loc></image:image>
  </url>
  <url><loc>https://s.example/caf&#xE9;</loc></url>
  <url><loc></loc></url>
</urlset>
)";

const std::string kRss = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:atom="http://www.w3.org/2005/Atom">
<channel><title>News</title><link>https://s.example/</link>
  <item><title>One</title><link>https://s.example/one</link>
    <atom:link href="https://s.example/feed" rel="self"/></item>
  <item><title>No link</title><guid>tag:s.example,1</guid></item>
  <item><link> https://s.example/two </link></item>
</channel></rss>
)";

// An entry's page is its alternate link, and a link without rel counts as one. The first entry
// gives one address although it has two alternates; the last has only an edit link and is skipped.
const std::string kAtom = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>T</title>
  <link href="https://s.example/" rel="alternate"/>
  <entry><link rel="self" href="https://s.example/one.atom"/>
         <link rel="alternate" type="text/html" href="https://s.example/one"/>
         <link rel="alternate" hreflang="de" href="https://s.example/de/one"/></entry>
  <entry><link href="https://s.example/two"/></entry>
  <entry><link rel="edit" href="https://s.example/edit/3"/></entry>
</feed>
)";

const std::string kAtom03 = R"(<feed version="0.3" xmlns="http://purl.org/atom/ns#">
  <entry><link rel="alternate" type="text/html" href="https://s.example/old"/></entry>
</feed>)";

// The defaults at the end let a case without trouble leave out its skips, warnings and cut.
struct Case {
    const char* what;
    std::string bytes;
    std::string format;
    Strings locations;
    Strings skipped = {};
    Strings warnings = {};
    bool cutShort = false;
};

// No case passes a file type, and the name is "map.xml" even for text and gzip, so the format has
// to come from the bytes themselves.
TEST(SitemapReaderTest, EveryFormatIsKnownByItsContent) {
    const std::string gzUrlset = test::gzipped(kUrlset);
    const Strings urlset = {"https://s.example/a?x=1&y=2", "https://s.example/caf\xC3\xA9"};
    const Strings noLoc = {"skipped 1 <url> entry without <loc> (first: line 12 of map.xml)"};
    const Case cases[] = {
        {"urlset", kUrlset, "XML sitemap", urlset, noLoc},
        {"gzip urlset", gzUrlset, "XML sitemap, gzip", urlset, noLoc},
        {"index",
         test::sitemapIndex({"https://s.example/a.xml", "https://s.example/b.txt.gz"}),
         "XML sitemap index",
         {"https://s.example/a.xml", "https://s.example/b.txt.gz"}},
        {"empty", "", "text sitemap", {}},
        {"text",
         "\xEF\xBB\xBF  https://s.example/a \r\n\r\n\thttps://s.example/b\nnot a URL",
         "text sitemap",
         {"https://s.example/a", "https://s.example/b", "not a URL"}},
        {"text, not UTF-8",
         "https://s.example/\xE9t\xE9\nhttps://s.example/ok\n",
         "text sitemap",
         {"https://s.example/ok"},
         {"skipped 1 line that is not UTF-8 text (first: line 1 of map.xml)"}},
        {"gzip text",
         test::gzipped("https://s.example/z\n"),
         "text sitemap, gzip",
         {"https://s.example/z"}},
        {"RSS 2.0",
         kRss,
         "RSS 2.0 feed",
         {"https://s.example/one", "https://s.example/two"},
         {"skipped 1 <item> entry without <link> (first: line 6 of map.xml)"}},
        {"Atom 1.0",
         test::gzipped(kAtom),
         "Atom 1.0 feed, gzip",
         {"https://s.example/one", "https://s.example/two"},
         {"skipped 1 <entry> entry without an alternate <link> (first: line 8 of map.xml)"}},
        {"Atom 0.3", kAtom03, "Atom 0.3 feed", {"https://s.example/old"}},
        {"markup in <loc>",
         "<urlset " + kNs + "><url><loc><a href='x'>https://s.example/</a></loc></url></urlset>",
         "XML sitemap",
         {},
         {"skipped 1 <url> entry whose <loc> holds markup, not text (first: line 1 of map.xml)"}},
        {"foreign namespace",
         "<urlset xmlns='http://www.google.com/schemas/sitemap/0.84'><url><loc>https://s.example/"
         "</loc></url></urlset>",
         "XML sitemap",
         {},
         {"skipped 1 entry: the root element is not in the sitemap namespace "
          "http://www.sitemaps.org/schemas/sitemap/0.9 (first: https://s.example/)"}},
        {"no declaration, space before the root",
         "\n  " + test::urlset({"https://s.example/"}).substr(39),
         "XML sitemap",
         {"https://s.example/"}},
        {"gzip and a newline",
         gzUrlset + "\n",
         "XML sitemap, gzip",
         urlset,
         noLoc,
         {"Sitemap map.xml: 1 byte after the end of its gzip data were ignored"}},
        {"gzip and zero padding",
         gzUrlset + std::string(512, '\0'),
         "XML sitemap, gzip",
         urlset,
         noLoc,
         {"Sitemap map.xml: 512 bytes after the end of its gzip data were ignored"}},
        {"two gzip members",
         test::gzipped(kUrlset.substr(0, 200)) + test::gzipped(kUrlset.substr(200)),
         "XML sitemap, gzip", urlset, noLoc},
        {"cut inside an entry",
         test::urlset({"https://s.example/1", "https://s.example/2"}).substr(0, 160),
         "XML sitemap",
         {"https://s.example/1"},
         {},
         {"Sitemap map.xml is cut short at line 4: only what closed before the cut is taken (1 "
          "entry)"},
         true},
        {"gzip cut short",
         gzUrlset.substr(0, gzUrlset.size() - 12),
         "XML sitemap, gzip",
         urlset,
         noLoc,
         {"Sitemap map.xml is cut short at line 13 (its gzip data ends too early): only what "
          "closed before the cut is taken (2 entries)"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 3 bytes split tags and the 10-byte gzip header across calls, while 65536
        // delivers each of these inputs in a single call. Both must give the same result.
        for (const size_t piece : {size_t{3}, size_t{65536}}) {
            const Sitemap sitemap = read(c.bytes, piece);
            EXPECT_EQ(sitemap.format, c.format);
            EXPECT_EQ(sitemap.locations, c.locations);
            EXPECT_EQ(skipLines(sitemap), c.skipped);
            EXPECT_EQ(sitemap.warnings, c.warnings);
            EXPECT_EQ(sitemap.cutShort, c.cutShort);
        }
    }
}

// A broken transfer is reported through finishCutShort instead of finish. The last line has no
// line break and may be half an address, so it is dropped; finish, by contrast, takes an unended
// last line as complete.
TEST(SitemapReaderTest, ATransferThatBreaksOffKeepsWhatClosedBeforeIt) {
    const std::string text = "https://s.example/1\nhttps://s.example/2\nhttps://s.exa";
    SitemapReader lines("https://s.example/map.txt");
    lines.feed(text);
    const Sitemap cut = lines.finishCutShort("18: transfer closed");
    EXPECT_EQ(cut.locations, (Strings{"https://s.example/1", "https://s.example/2"}));
    EXPECT_TRUE(cut.cutShort);
    // The transport's own reason is passed on in brackets, and the line number is that of the
    // unfinished line.
    EXPECT_EQ(cut.warnings, Strings{"Sitemap https://s.example/map.txt is cut short at line 3 "
                                    "(18: transfer closed): only what closed before the cut is "
                                    "taken (2 entries)"});

    SitemapReader nothing("https://s.example/map.xml");
    // Stops after the declaration, before any root element. There is nothing to keep, so the cut
    // is an error and not an empty sitemap.
    nothing.feed("<?xml version=\"1.0\"?>");
    EXPECT_THROW(nothing.finishCutShort("28: Not finished within the transfer deadline"),
                 SitemapError);
}

// Documents that must yield no sitemap at all, each with the exact message. Together they mark the
// line between an error and a warning: gzip data that ends before any entry closed is an error,
// and so is a damaged second gzip member, while stray bytes after the data are merely ignored.
TEST(SitemapReaderTest, BrokenOrForeignDocumentsAreErrorsNamingTheSitemap) {
    // A million open tags, far past the limit of 8 levels. The message names the depth, which
    // shows that the reader stops there and does not wait for the missing end tags.
    std::string deep = "<urlset " + kNs + ">";
    for (int i = 0; i < 1000000; ++i)
        deep += "<a>";
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"<urlset><url><loc>https://s.example/</url></urlset>", "map.xml: line 1: mismatched tag"},
        {"<urlset><url><loc>&nbsp;</loc></url></urlset>", "map.xml: line 1: undefined entity"},
        {"<html><body>Not found</body></html>",
         "map.xml: it is not a sitemap: its root element is <html>, not <urlset>, "
         "<sitemapindex>, <rss> or <feed>"},
        {"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\"><item><link>https://s.example/</link></item>"
         "</rdf:RDF>",
         "map.xml: it is an RSS 1.0 (RDF) feed, which is not a sitemap format: the sitemaps.org "
         "protocol takes XML sitemaps, RSS 2.0 and Atom feeds and text files"},
        {test::gzipped(kUrlset).substr(0, 12), "map.xml: its gzip data ends too early"},
        {"\x1f\x8b"
         "damaged",
         "map.xml: its gzip data is damaged (unknown compression method)"},
        {test::gzipped(kUrlset) + std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\xff\xff", 12),
         "map.xml: its gzip data is damaged (invalid block type)"},
        {"<!DOCTYPE urlset SYSTEM \"http://s.example/evil.dtd\"><urlset/>",
         "map.xml: a document type declaration is not allowed in a sitemap"},
        {test::gzipped(deep),
         "map.xml: line 1: elements are nested more than 8 levels deep, deeper than a sitemap "
         "needs"},
        {"\n<?xml version=\"1.0\"?><urlset/>",
         "map.xml: it starts with a blank line before <?xml, which XML does not allow: the XML "
         "declaration must be the very first thing in the file. Remove what comes before <?xml (a "
         "CMS often writes it from an empty line before <?php or after ?> in a theme or plugin "
         "file)"},
        {"\xFF\xFE<\0?\0x\0m\0l\0",
         "map.xml: it is encoded in UTF-16 (little-endian), not UTF-8 as sitemaps must be: save it "
         "as UTF-8"},
        {std::string("\0h\0t\0t\0p", 8),
         "map.xml: it is encoded in UTF-16 (big-endian), not UTF-8 as sitemaps must be: save it as "
         "UTF-8"},
        {std::string("<\0\0\0?\0\0\0", 8),
         "map.xml: it is encoded in UTF-32 (little-endian), not UTF-8 as sitemaps must be: save it "
         "as UTF-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.bytes), c.error);
    // Spaces before the declaration get a different wording from the blank line above. White space
    // before the root is accepted when there is no declaration, as the format test shows.
    EXPECT_TRUE(errorOf("  <?xml version='1.0'?><urlset/>")
                    .starts_with("map.xml: it starts with "
                                 "white space before"));
}

TEST(SitemapReaderTest, ABillionLaughsIsRefusedBeforeAnythingExpands) {
    // Ten levels of ten references each: a billion "lol"s if anything expanded them.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    // Each level refers ten times to the one below it, so lol1 stands for 10 copies, lol2 for 100
    // and lol9 for 1,000,000,000.
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&lol" + std::to_string(level - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<urlset><url><loc>&lol9;</loc></url></urlset>\n";
    // The same message as for a plain external DTD: the declaration is refused as such, before the
    // reference in <loc> is reached.
    EXPECT_EQ(errorOf(bomb), "map.xml: a document type declaration is not allowed in a sitemap");
}

// The entry limit keeps the first 50,000 and warns, instead of refusing the whole sitemap.
TEST(SitemapReaderTest, SixtyThousandUrlsAreCutAtFiftyThousandWithAWarning) {
    const Sitemap sitemap = read(test::urlset(test::pages("s.example", 60000)), 65536);
    ASSERT_EQ(sitemap.locations.size(), 50000u);
    // Numbering starts at 0, so page 49999 is the 50,000th.
    EXPECT_EQ(sitemap.locations.back(), "https://s.example/page/49999");
    EXPECT_EQ(
        sitemap.warnings,
        Strings{"Sitemap map.xml lists more than 50,000 URLs: only its first 50,000 were read"});
    // Stopping at a limit is not a cut: that flag is for data that ended too early.
    EXPECT_FALSE(sitemap.cutShort);
}

TEST(SitemapReaderTest, MoreThanFiftyMegabytesUncompressedIsCutWithAWarning) {
    // A small gzip that unpacks to 60 MB: only the first 50 MB are read, and what they held is
    // kept.
    std::string huge =
        "<urlset " + kNs + "><url><loc>https://s.example/</loc></url><url><loc>https://s.example/";
    // The second address starts near the beginning and runs past the 50 MB mark, so it never
    // closes within the part that is read. The first one closed long before and is kept.
    huge += std::string(60 * 1024 * 1024, 'x');
    huge += "</loc></url></urlset>";
    const std::string bomb = test::gzipped(huge);
    // Makes sure the compressed input is under 1 MB, so the limit can only have been reached by
    // counting unpacked bytes.
    ASSERT_LT(bomb.size(), 1024u * 1024u);
    const Sitemap sitemap = read(bomb, 65536);
    EXPECT_EQ(sitemap.locations, Strings{"https://s.example/"});
    EXPECT_EQ(sitemap.warnings, Strings{"Sitemap map.xml is larger than 50 MB uncompressed: only "
                                        "its first 50 MB were read"});
}

} // namespace
