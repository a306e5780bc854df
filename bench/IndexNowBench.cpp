// A sitemap of 50,000 URLs (about 5 MB), read and made into its five POST bodies, beside expat
// alone parsing the same bytes in the same pieces: the distance between the two is what the
// sitemap reader, the grouping by site and the JSON cost on top of the XML parse.
#include "indexnow/IndexNowKey.h"
#include "indexnow/IndexNowRequest.h"
#include "indexnow/SitemapReader.h"
#include "indexnow/UrlGroups.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <span>
#include <string>

using namespace torvane;

namespace {

constexpr std::size_t kPiece = 65536; // as a file or a download hands them over

const std::string& sitemap() {
    static const std::string xml = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
        for (int i = 0; i < 50000; ++i)
            text += "  <url><loc>https://www.example.com/catalogue/section-" +
                    std::to_string(i % 97) + "/item-" + std::to_string(i) +
                    ".html</loc><lastmod>2026-12-01</lastmod></url>\n";
        return text + "</urlset>\n";
    }();
    return xml;
}

void BM_SitemapToPostBodies(benchmark::State& state) {
    const std::string& xml = sitemap();
    const IndexNowKeySettings keys{"5f2b0c8e9a7d4e1f8b3c6a2d9e0f1a4b", ""};
    std::size_t bodies = 0;
    for (auto _ : state) {
        SitemapReader reader("sitemap.xml");
        for (std::size_t at = 0; at < xml.size(); at += kPiece)
            reader.feed(std::string_view(xml).substr(at, kPiece));
        Sitemap read = reader.finish();
        UrlGroups groups;
        for (std::string& location : read.locations)
            groups.add(std::move(location));
        bodies = 0;
        for (const UrlGroups::Group& group : groups.groups()) {
            const std::string keyLocation = keyLocationFor(group.site, keys);
            for (std::size_t first = 0; first < group.urls.size(); first += kIndexNowMaxUrls) {
                const std::size_t count = std::min(kIndexNowMaxUrls, group.urls.size() - first);
                benchmark::DoNotOptimize(
                    indexNowBody(group.site.host, keys.key, keyLocation,
                                 std::span<const std::string>(group.urls).subspan(first, count)));
                ++bodies;
            }
        }
    }
    state.counters["bodies"] = static_cast<double>(bodies);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_SitemapToPostBodies)->Unit(benchmark::kMillisecond);

void BM_BareExpatParse(benchmark::State& state) {
    const std::string& xml = sitemap();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
        for (std::size_t at = 0; at < xml.size(); at += kPiece) {
            const std::string_view piece = std::string_view(xml).substr(at, kPiece);
            XML_Parse(parser, piece.data(), static_cast<int>(piece.size()), XML_FALSE);
        }
        benchmark::DoNotOptimize(XML_Parse(parser, nullptr, 0, XML_TRUE));
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_BareExpatParse)->Unit(benchmark::kMillisecond);

} // namespace
