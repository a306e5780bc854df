#pragma once

#include "indexnow/SitemapReader.h"

#include <string>
#include <string_view>

namespace torvane {

class HttpTransport;

// An http or https address (any case), as opposed to a file name.
bool isWebSource(std::string_view source);

// Reads the sitemap at `source`: a file, or an address fetched over HTTP(S) with `transport`
// (whose body sink and limit serve the request and are cleared after it). The document streams
// through the reader as it arrives and is never kept whole. Throws SitemapError naming the
// sitemap when it cannot be read or parsed; an abandoned download is such an error too.
Sitemap readSitemap(const std::string& source, HttpTransport& transport);

} // namespace torvane
