#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// A sitemap that cannot be read or parsed; what() names it and says why.
class SitemapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one sitemap lists, per the sitemaps.org protocol.
struct Sitemap {
    enum Kind { UrlSet, Index };
    Kind kind = UrlSet;
    // The text of each <loc>, white space around it dropped: page addresses of a <urlset>, or
    // sitemap addresses of a <sitemapindex>. UTF-8, as the XML holds it.
    std::vector<std::string> locations;
    // Limits that cut the sitemap short.
    std::vector<std::string> warnings;
};

// Reads a sitemap fed in pieces as they arrive (from a file or over HTTP), plain XML or gzip
// (known by its first bytes), without keeping the document: only the locations are kept.
//
// The XML parser loads no DTD and no external entity: a document type declaration of any kind is
// refused, and so is every entity declaration, so no entity is ever expanded. A document past
// kMaxBytes uncompressed, or listing more than kMaxLocations, is cut at the limit with a warning:
// what came before the limit is kept.
class SitemapReader {
public:
    static constexpr std::size_t kMaxBytes = 50 * 1024 * 1024;
    static constexpr std::size_t kMaxLocations = 50000;

    // `name` is how errors and warnings call the sitemap (its file or address).
    explicit SitemapReader(std::string name);
    ~SitemapReader();
    SitemapReader(const SitemapReader&) = delete;
    SitemapReader& operator=(const SitemapReader&) = delete;

    // Takes the next piece. False once the reader wants no more: a limit was reached or the
    // document is broken (finish() then says which).
    bool feed(std::string_view piece);

    // The end of the input: the sitemap, or SitemapError.
    Sitemap finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace torvane
