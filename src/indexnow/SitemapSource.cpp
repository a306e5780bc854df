#include "indexnow/SitemapSource.h"

#include "net/HttpTransport.h"
#include "util/AsciiCase.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

namespace torvane {

namespace {

Sitemap readFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SitemapError(path + ": cannot be read (" + std::strerror(errno) + ")");
    SitemapReader reader(path);
    std::array<char, 65536> buffer;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<size_t>(in.gcount());
        if (got > 0 && !reader.feed(std::string_view(buffer.data(), got)))
            break;
    }
    if (in.bad())
        throw SitemapError(path + ": cannot be read");
    return reader.finish();
}

Sitemap download(const std::string& address, HttpTransport& transport) {
    SitemapReader reader(address);
    bool readerDone = false;
    // The reader stops at its own limits; a gzip body is never larger than what it holds by
    // more than a little, so twice the limit is only a guard against a server that never ends.
    transport.setBodyLimit(2 * SitemapReader::kMaxBytes);
    transport.setBodySink([&](std::string_view piece) {
        if (!readerDone && !reader.feed(piece)) {
            readerDone = true;
            transport.abandon();
        }
    });
    SubmissionRequest request;
    request.method = "GET";
    request.address = address;
    request.http11 = true;
    request.download = true;
    // Sites move their sitemaps (http to https, one host to another) and leave a redirect.
    request.maxRedirects = 5;
    const HttpResult result = transport.send(request);
    transport.setBodySink({});
    transport.setBodyLimit(std::numeric_limits<std::size_t>::max());

    // An error page is not a sitemap, even when the reader stopped at it first.
    if (result.status != 0 && (result.status < 200 || result.status >= 300))
        throw SitemapError(address + ": " + std::to_string(httperror::status) + ": " +
                           result.statusLine);
    if (!result.ok && !readerDone)
        throw SitemapError(address + ": " + result.error);
    return reader.finish();
}

} // namespace

bool isWebSource(std::string_view source) {
    const std::string start = foldCase(source.substr(0, 8));
    return start.starts_with("http://") || start.starts_with("https://");
}

Sitemap readSitemap(const std::string& source, HttpTransport& transport) {
    return isWebSource(source) ? download(source, transport) : readFromFile(source);
}

} // namespace torvane
