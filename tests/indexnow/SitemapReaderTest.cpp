#include "indexnow/SitemapReader.h"
#include "indexnow/SitemapFixtures.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace torvane;
using Strings = std::vector<std::string>;

namespace {

// Feeds the bytes in pieces of `piece` bytes, as a download would bring them.
Sitemap read(const std::string& bytes, size_t piece = 7) {
    SitemapReader reader("map.xml");
    for (size_t at = 0; at < bytes.size(); at += piece)
        if (!reader.feed(std::string_view(bytes).substr(at, piece)))
            break;
    return reader.finish();
}

std::string errorOf(const std::string& bytes) {
    try {
        read(bytes);
    } catch (const SitemapError& error) {
        return error.what();
    }
    return "no error";
}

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

} // namespace

TEST(SitemapReaderTest, ReadsTheLocationsOfAUrlsetPlainOrGzip) {
    const Strings expected = {"https://s.example/a?x=1&y=2", "https://s.example/caf\xC3\xA9"};
    for (const std::string& bytes : {kUrlset, test::gzipped(kUrlset)}) {
        const Sitemap sitemap = read(bytes);
        EXPECT_EQ(sitemap.kind, Sitemap::UrlSet);
        EXPECT_EQ(sitemap.locations, expected);
        EXPECT_TRUE(sitemap.warnings.empty());
    }
    // One piece of one byte first: the format is known only from two.
    SitemapReader reader("map.xml.gz");
    const std::string gz = test::gzipped(kUrlset);
    reader.feed(gz.substr(0, 1));
    reader.feed(gz.substr(1));
    EXPECT_EQ(reader.finish().locations, expected);
}

TEST(SitemapReaderTest, ReadsTheSitemapsOfAnIndex) {
    const Sitemap index =
        read(test::sitemapIndex({"https://s.example/a.xml", "https://s.example/b.xml.gz"}));
    EXPECT_EQ(index.kind, Sitemap::Index);
    EXPECT_EQ(index.locations, (Strings{"https://s.example/a.xml", "https://s.example/b.xml.gz"}));
}

TEST(SitemapReaderTest, BrokenOrForeignDocumentsAreErrorsNamingTheSitemap) {
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"", "map.xml: line 1: no element found"},
        {"<urlset><url><loc>https://s.example/</url></urlset>", "map.xml: line 1: mismatched tag"},
        {"<urlset><url><loc>&nbsp;</loc></url></urlset>", "map.xml: line 1: undefined entity"},
        {"<html><body>Not found</body></html>",
         "map.xml: it is not a sitemap: its root element is <html>, not <urlset> or "
         "<sitemapindex>"},
        {test::gzipped(kUrlset).substr(0, 40), "map.xml: its gzip data ends too early"},
        {"\x1f\x8b"
         "damaged",
         "map.xml: its gzip data is damaged (unknown compression method)"},
        {"<!DOCTYPE urlset SYSTEM \"http://s.example/evil.dtd\"><urlset/>",
         "map.xml: a document type declaration is not allowed in a sitemap"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.bytes), c.error);
}

TEST(SitemapReaderTest, ABillionLaughsIsRefusedBeforeAnythingExpands) {
    // Ten levels of ten references each: a billion "lol"s if anything expanded them.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&lol" + std::to_string(level - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<urlset><url><loc>&lol9;</loc></url></urlset>\n";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(bomb), "map.xml: a document type declaration is not allowed in a sitemap");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(SitemapReaderTest, SixtyThousandUrlsAreCutAtFiftyThousandWithAWarning) {
    const Sitemap sitemap = read(test::urlset(test::pages("s.example", 60000)), 65536);
    ASSERT_EQ(sitemap.locations.size(), 50000u);
    EXPECT_EQ(sitemap.locations.back(), "https://s.example/page/49999");
    EXPECT_EQ(
        sitemap.warnings,
        Strings{"Sitemap map.xml lists more than 50,000 URLs: only its first 50,000 were read"});
}

TEST(SitemapReaderTest, MoreThanFiftyMegabytesUncompressedIsCutWithAWarning) {
    // A small gzip that unpacks to 60 MB: only the first 50 MB are read, and what they held is
    // kept.
    std::string huge =
        "<urlset><url><loc>https://s.example/</loc></url><url><loc>https://s.example/";
    huge += std::string(60 * 1024 * 1024, 'x');
    huge += "</loc></url></urlset>";
    const std::string bomb = test::gzipped(huge);
    ASSERT_LT(bomb.size(), 1024u * 1024u);
    const Sitemap sitemap = read(bomb, 65536);
    EXPECT_EQ(sitemap.locations, Strings{"https://s.example/"});
    EXPECT_EQ(sitemap.warnings, Strings{"Sitemap map.xml is larger than 50 MB uncompressed: only "
                                        "its first 50 MB were read"});
}
