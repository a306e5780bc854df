// A sitemap of 50,000 URLs (about 5 MB), read and made into its five POST bodies, beside expat
// alone parsing the same bytes in the same pieces: the distance between the two is what the
// sitemap reader, the grouping by site and the JSON cost on top of the XML parse. The same
// 50,000 URLs as a text sitemap, an RSS 2.0 feed and an Atom feed go through the reader too,
// beside a bare split of the text into lines and a bare expat parse of each feed.
#include "indexnow/IndexNowKey.h"
#include "indexnow/IndexNowRequest.h"
#include "indexnow/SitemapReader.h"
#include "indexnow/UrlGroups.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

using namespace torvane;

namespace {

// Both readAll and bareExpat cut at this size, so the two meet the same split tags and split
// addresses. It also stays well within the int that XML_Parse takes as a length.
constexpr std::size_t kPiece = 65536; // as a file or a download hands them over

// A different address for each i, all on one host, so that grouping by site yields a single group.
// The section cycles through 97 values: i = 100 gives "section-3/item-100.html". The address holds
// no character that XML would need escaped, which lets the documents below insert it as it is.
std::string pageUrl(int i) {
    return "https://www.example.com/catalogue/section-" + std::to_string(i % 97) + "/item-" +
           std::to_string(i) + ".html";
}

// Built on the first call and kept for the rest of the program. The benchmarks ask for the
// document before their timing loop starts, so building it is not measured; the same holds for the
// three documents below.
const std::string& sitemap() {
    static const std::string xml = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
        for (int i = 0; i < 50000; ++i)
            text += "  <url><loc>" + pageUrl(i) + "</loc><lastmod>2026-12-01</lastmod></url>\n";
        return text + "</urlset>\n";
    }();
    return xml;
}

// Each line, the last one too, ends in a line feed. BM_BareLineSplit relies on that: it stores a
// line only on meeting its line feed.
const std::string& textSitemap() {
    static const std::string text = [] {
        std::string lines;
        for (int i = 0; i < 50000; ++i)
            lines += pageUrl(i) + "\n";
        return lines;
    }();
    return text;
}

// The address is element text here, as in the sitemap, but each item also has a title and a date
// to pass over, and the channel has a link of its own ahead of the items.
const std::string& rssFeed() {
    static const std::string xml = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>T</title>"
                           "<link>https://www.example.com/</link>\n";
        for (int i = 0; i < 50000; ++i)
            text += "<item><title>Item " + std::to_string(i) + "</title><link>" + pageUrl(i) +
                    "</link><pubDate>Tue, 01 Dec 2026 00:00:00 GMT</pubDate></item>\n";
        return text + "</channel></rss>\n";
    }();
    return xml;
}

// In contrast to the RSS feed, the address sits in an attribute of an empty element, so a parser
// delivers it with the start tag and not as character data.
const std::string& atomFeed() {
    static const std::string xml = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">"
                           "<title>T</title>\n";
        for (int i = 0; i < 50000; ++i)
            text += "<entry><title>Item " + std::to_string(i) +
                    "</title><link rel=\"alternate\" href=\"" + pageUrl(i) +
                    "\"/><updated>2026-12-01T00:00:00Z</updated></entry>\n";
        return text + "</feed>\n";
    }();
    return xml;
}

// The reader alone, on one document in download-sized pieces.
void readAll(benchmark::State& state, const std::string& document) {
    // Declared outside the loop because the counter is set after it; it holds the count of the
    // last pass, not a sum.
    std::size_t entries = 0;
    for (auto _ : state) {
        // A new reader for each pass, so nothing carries over from the pass before; its set-up is
        // part of the measured time.
        SitemapReader reader("sitemap");
        // substr shortens the last piece to what is left: 150,000 bytes would go in as 65,536,
        // 65,536 and 18,928.
        for (std::size_t at = 0; at < document.size(); at += kPiece)
            reader.feed(std::string_view(document).substr(at, kPiece));
        entries = reader.finish().locations.size();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

// The floor for the XML readers: no handlers are registered, so expat tokenizes, resolves
// namespaces and checks the document's form, but reports nothing to anyone. Creating and freeing
// the parser stays inside the loop, as the reader's construction does in readAll.
void bareExpat(benchmark::State& state, const std::string& document) {
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
        for (std::size_t at = 0; at < document.size(); at += kPiece) {
            const std::string_view piece = std::string_view(document).substr(at, kPiece);
            XML_Parse(parser, piece.data(), static_cast<int>(piece.size()), XML_FALSE);
        }
        // The empty final call tells expat that the input is over; only then can it judge whether
        // the document is complete, for instance that the root element was closed.
        benchmark::DoNotOptimize(XML_Parse(parser, nullptr, 0, XML_TRUE));
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

// The whole path in one pass: pieces into the reader, its locations into groups by site, and each
// group cut into runs of at most kIndexNowMaxUrls, with one JSON body for each run.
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
        // The strings may be moved out of the list here, so read.locations must not be used after
        // this loop.
        for (std::string& location : read.locations)
            groups.add(std::move(location));
        // Reset in every pass, so that the counter shows the bodies of one pass however many
        // passes are timed.
        bodies = 0;
        for (const UrlGroups::Group& group : groups.groups()) {
            // Depends on the site and the key alone, so it is worked out once for a group and
            // shared by all its bodies.
            const std::string keyLocation = keyLocationFor(group.site, keys);
            for (std::size_t first = 0; first < group.urls.size(); first += kIndexNowMaxUrls) {
                // The last run takes what is left. This also keeps first + count within the group,
                // which subspan requires. With a limit of 10,000, 50,000 URLs start runs at 0,
                // 10,000, 20,000, 30,000 and 40,000.
                const std::size_t count = std::min(kIndexNowMaxUrls, group.urls.size() - first);
                // The span is a view into the group's own strings, so cutting a run copies no URL;
                // the body is built while the group is still alive.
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
    bareExpat(state, sitemap());
}
BENCHMARK(BM_BareExpatParse)->Unit(benchmark::kMillisecond);

void BM_SitemapRead(benchmark::State& state) {
    readAll(state, sitemap());
}
BENCHMARK(BM_SitemapRead)->Unit(benchmark::kMillisecond);

void BM_TextSitemapRead(benchmark::State& state) {
    readAll(state, textSitemap());
}
BENCHMARK(BM_TextSitemapRead)->Unit(benchmark::kMillisecond);

// The least a text reader can do: find each line and keep it.
void BM_BareLineSplit(benchmark::State& state) {
    const std::string& text = textSitemap();
    for (auto _ : state) {
        std::vector<std::string> lines;
        // Holds the start of a line that a piece boundary cut in two, until the piece with its
        // line feed arrives.
        std::string pending;
        for (std::size_t at = 0; at < text.size(); at += kPiece) {
            std::string_view piece = std::string_view(text).substr(at, kPiece);
            // Ends when the piece has no further line feed; what then remains in it is an
            // unfinished line.
            for (std::size_t end; (end = piece.find('\n')) != std::string_view::npos;) {
                pending.append(piece.substr(0, end));
                lines.push_back(std::move(pending));
                // A moved-from string has unspecified contents, so it must be emptied before the
                // next line is appended to it.
                pending.clear();
                // The + 1 drops the line feed as well; without it the next search would find the
                // same one at position 0 for ever.
                piece.remove_prefix(end + 1);
            }
            // Empty after the last piece, since the text ends in a line feed, so no line is left
            // behind.
            pending.append(piece);
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareLineSplit)->Unit(benchmark::kMillisecond);

void BM_RssFeedRead(benchmark::State& state) {
    readAll(state, rssFeed());
}
BENCHMARK(BM_RssFeedRead)->Unit(benchmark::kMillisecond);

void BM_RssBareExpatParse(benchmark::State& state) {
    bareExpat(state, rssFeed());
}
BENCHMARK(BM_RssBareExpatParse)->Unit(benchmark::kMillisecond);

void BM_AtomFeedRead(benchmark::State& state) {
    readAll(state, atomFeed());
}
BENCHMARK(BM_AtomFeedRead)->Unit(benchmark::kMillisecond);

void BM_AtomBareExpatParse(benchmark::State& state) {
    bareExpat(state, atomFeed());
}
BENCHMARK(BM_AtomBareExpatParse)->Unit(benchmark::kMillisecond);

} // namespace
