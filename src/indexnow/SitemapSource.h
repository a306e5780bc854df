#pragma once

#include "indexnow/SitemapReader.h"

#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class HttpTransport;

// An http or https address (any case), as opposed to a file name.
bool isWebSource(std::string_view source);

// Reads the sitemap at `source`: a file, or an address fetched over HTTP(S) with `transport`
// (whose body sink and limit serve the request and are cleared after it). The document streams
// through the reader as it arrives and is never kept whole. Throws SitemapError naming the
// sitemap when it cannot be read or parsed; an abandoned download is such an error too.
Sitemap readSitemap(const std::string& source, HttpTransport& transport);

// The sites (SCHEME://HOST[:PORT]) whose pages the sitemap at `source` lists, each once, in the
// order first seen; the sitemaps of an index are read too. Throws SitemapError when `source`
// cannot be read; one of an index's sitemaps that cannot be read adds its error to `problems`.
std::vector<std::string> sitesOfSitemap(const std::string& source, HttpTransport& transport,
                                        std::vector<std::string>& problems);

} // namespace torvane
