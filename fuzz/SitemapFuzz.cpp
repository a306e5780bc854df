// Feeds arbitrary bytes to the sitemap reader, in pieces of every size a download could bring,
// and checks what the submission relies on: no crash and no error but SitemapError, the same
// result however the bytes are cut into pieces, entries trimmed and within the limits, and the
// same entries when the bytes come gzip-compressed.
#include "../tests/indexnow/SitemapFixtures.h"
#include "FuzzCheck.h"
#include "indexnow/SitemapReader.h"

#include <optional>
#include <string>
#include <string_view>

using namespace torvane;
using torvane::fuzz::check;

namespace {

struct Outcome {
    std::optional<Sitemap> sitemap;
    std::string error;
};

Outcome read(std::string_view bytes, std::size_t piece) {
    Outcome outcome;
    SitemapReader reader("fuzz.xml");
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!reader.feed(bytes.substr(at, piece)))
            break;
    try {
        outcome.sitemap = reader.finish();
    } catch (const SitemapError& error) {
        outcome.error = error.what();
    }
    return outcome;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool compressed = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    const Outcome whole = read(bytes, bytes.size() + 1);
    if (whole.sitemap) {
        const Sitemap& sitemap = *whole.sitemap;
        check(sitemap.locations.size() <= SitemapReader::kMaxLocations, "at most 50,000 entries");
        for (const std::string& location : sitemap.locations)
            check(!location.empty() && !isSpace(location.front()) && !isSpace(location.back()),
                  "entries are trimmed and not empty");
        check(!sitemap.format.empty(), "a sitemap read says what it was read as");
    } else {
        check(whole.error.starts_with("fuzz.xml: "), "an error names the sitemap");
    }

    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        const Outcome cut = read(bytes, piece);
        // A gzip stream can hold two faults at once (damaged data, and a document broken
        // before it): which one shows first depends on how far the parser looks ahead, so only
        // plain documents must name the same one.
        check(cut.error == whole.error || compressed, "the same error in any pieces");
        check(cut.sitemap.has_value() == whole.sitemap.has_value(), "the same outcome");
        if (cut.sitemap) {
            check(cut.sitemap->locations == whole.sitemap->locations, "the same entries");
            check(cut.sitemap->format == whole.sitemap->format, "the same format");
            check(cut.sitemap->cutShort == whole.sitemap->cutShort, "the same cut");
            check(cut.sitemap->skipped.total() == whole.sitemap->skipped.total(),
                  "the same entries skipped");
        }
    }

    // Compressed, the same document lists the same entries (unless it was gzip already).
    if (!compressed) {
        const Outcome packed = read(test::gzipped(bytes), 5);
        check(packed.sitemap.has_value() == whole.sitemap.has_value(), "gzip: the same outcome");
        if (packed.sitemap) {
            check(packed.sitemap->locations == whole.sitemap->locations, "gzip: the same entries");
            check(packed.sitemap->format == whole.sitemap->format + ", gzip",
                  "gzip: the same format, compressed");
        }
    }
    return 0;
}
