/*
 * Builds sitemap documents and gzip data in memory for the tests. The exact layout matters,
 * because some tests cut the results at fixed byte positions.
 */
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::test {

// Compresses everything in one call, which works because the output buffer is sized for the worst
// case beforehand.
inline std::string gzipped(std::string_view bytes) {
    // Zeroed fields make zlib use its own allocator.
    z_stream zip{};
    // Adding 16 to the window bits asks for a gzip header and trailer instead of the zlib ones.
    if (deflateInit2(&zip, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&zip, bytes.size()), '\0');
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zip.avail_in = static_cast<uInt>(bytes.size());
    zip.next_out = reinterpret_cast<Bytef*>(out.data());
    zip.avail_out = static_cast<uInt>(out.size());
    deflate(&zip, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes really written.
    out.resize(zip.total_out);
    deflateEnd(&zip);
    return out;
}

// Inserts the URLs as they are, so a caller must escape & itself. The declaration and its line
// break take 39 bytes, and each entry has its own line.
inline std::string urlset(const std::vector<std::string>& urls) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                      "\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const std::string& url : urls)
        xml += "  <url><loc>" + url + "</loc></url>\n";
    return xml + "</urlset>\n";
}

inline std::string sitemapIndex(const std::vector<std::string>& sitemaps) {
    std::string xml = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const std::string& sitemap : sitemaps)
        xml += "  <sitemap><loc>" + sitemap + "</loc></sitemap>\n";
    return xml + "</sitemapindex>\n";
}

// `count` page addresses of one site: https://HOST/page/0 ...
inline std::vector<std::string> pages(const std::string& host, int count, int first = 0) {
    std::vector<std::string> urls;
    for (int i = first; i < first + count; ++i)
        urls.push_back("https://" + host + "/page/" + std::to_string(i));
    return urls;
}

} // namespace torvane::test
