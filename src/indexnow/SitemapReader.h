#pragma once

#include "indexnow/SkipTally.h"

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

// The namespace of <urlset> and <sitemapindex>.
inline constexpr const char* kSitemapNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";

// What one sitemap lists, in any format of the sitemaps.org protocol.
struct Sitemap {
    enum Kind { UrlSet, Index };
    Kind kind = UrlSet;
    // What the content was found to be: "XML sitemap", "XML sitemap index", "RSS 2.0 feed",
    // "Atom 1.0 feed", "Atom 0.3 feed" or "text sitemap", with ", gzip" when it came compressed.
    std::string format;
    // The address it was read from in the end, after redirects; empty for a file.
    std::string address;
    // Each entry's address, white space around it dropped: page addresses, or the sitemap
    // addresses of an index. UTF-8, as the document holds it.
    std::vector<std::string> locations;
    // Entries the document itself makes invalid (no <loc>, markup in it, a foreign namespace).
    SkipTally skipped;
    // Limits that cut it short, bytes ignored after its gzip data, where it broke off.
    std::vector<std::string> warnings;
    // It broke off before its end (a truncated file or transfer): the entries closed before the
    // cut are kept, the one at the cut is not.
    bool cutShort = false;
};

// Reads a sitemap fed in pieces as they arrive (from a file or over HTTP), without keeping the
// document: only the locations are kept. What it is comes from the bytes alone, never from a
// file name or a content type: gzip by its first two bytes; then XML when the text starts with
// "<" (a <urlset> or <sitemapindex> of the sitemap namespace, an RSS 2.0 or an Atom 0.3 or 1.0
// feed), else a text sitemap of one address a line.
//
// The XML parser loads no DTD and no external entity: a document type declaration of any kind is
// refused, and so is every entity declaration, so no entity is ever expanded. Elements nested
// deeper than the format needs are refused at once, before the parser's stack of open elements
// can grow. A document past kMaxBytes uncompressed, or listing more than kMaxLocations, is cut at
// the limit with a warning: what came before the limit is kept.
class SitemapReader {
public:
    static constexpr std::size_t kMaxBytes = 50 * 1024 * 1024;
    static constexpr std::size_t kMaxLocations = 50000;
    // <urlset><url><loc> is three levels; the known extensions (image, video, news, PageMap) go
    // to five.
    static constexpr int kMaxSitemapDepth = 8;
    // An Atom entry's XHTML content holds a page's markup.
    static constexpr int kMaxFeedDepth = 32;

    // `name` is how errors and warnings call the sitemap (its file or address).
    explicit SitemapReader(std::string name);
    ~SitemapReader();
    SitemapReader(const SitemapReader&) = delete;
    SitemapReader& operator=(const SitemapReader&) = delete;

    // Takes the next piece. False once the reader wants no more: a limit was reached or the
    // document is broken (finish() then says which).
    bool feed(std::string_view piece);

    // The end of the input: the sitemap, or SitemapError. A document that ends inside its root
    // element is cut short (see Sitemap::cutShort), not broken.
    Sitemap finish();

    // The input broke off for `why` (a transfer that failed half-way): the entries closed before
    // the break, with a warning naming where it came; SitemapError when nothing usable came.
    Sitemap finishCutShort(const std::string& why);

    // Bytes fed so far, before decompression.
    std::size_t bytesFed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace torvane
