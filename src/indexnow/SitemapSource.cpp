#include "indexnow/SitemapSource.h"

#include "indexnow/WebAddress.h"
#include "net/HttpTransport.h"
#include "util/AsciiCase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace torvane {

namespace {

Sitemap readFromFile(const std::string& path) {
    // Only a regular file is read: a pipe or a device under the name would hold the submission
    // up, so it is not even waited on to open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw SitemapError(path + ": cannot be read (" + std::strerror(errno) + ")");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw SitemapError(path + ": is not a regular file (a folder, a pipe or a device); name a "
                                  "sitemap file or address");
    SitemapReader reader(path);
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw SitemapError(path + ": cannot be read (" + std::strerror(errno) + ")");
        if (got == 0 || !reader.feed(std::string_view(buffer.data(), static_cast<size_t>(got))))
            break;
    }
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
    Sitemap sitemap;
    if (!result.ok && !readerDone) {
        // A transfer that broke off half-way (a dropped connection, the deadline) still brought
        // the entries before the break; one given up by the user brought nothing to send.
        const std::string interrupted = std::to_string(httperror::interrupted) + ": ";
        if (reader.bytesFed() == 0 || result.error.starts_with(interrupted))
            throw SitemapError(address + ": " + result.error);
        sitemap = reader.finishCutShort(result.error);
    } else {
        sitemap = reader.finish();
    }
    sitemap.address = result.finalAddress.empty() ? address : result.finalAddress;
    return sitemap;
}

} // namespace

bool isWebSource(std::string_view source) {
    const std::string start = foldCase(source.substr(0, 8));
    return start.starts_with("http://") || start.starts_with("https://");
}

Sitemap readSitemap(const std::string& source, HttpTransport& transport) {
    return isWebSource(source) ? download(source, transport) : readFromFile(source);
}

std::vector<std::string> sitesOfSitemap(const std::string& source, HttpTransport& transport,
                                        std::vector<std::string>& problems) {
    std::vector<std::string> sites;
    std::unordered_set<std::string> seen;
    const auto collect = [&](const Sitemap& sitemap) {
        for (const std::string& location : sitemap.locations)
            if (const auto address = normalWebAddress(location))
                if (seen.insert(address->site.origin()).second)
                    sites.push_back(address->site.origin());
    };
    const Sitemap top = readSitemap(source, transport);
    if (top.kind == Sitemap::UrlSet) {
        collect(top);
        return sites;
    }
    for (const std::string& child : top.locations) {
        const auto address = normalWebAddress(child);
        if (!address)
            continue;
        try {
            const Sitemap sitemap = readSitemap(address->text, transport);
            if (sitemap.kind == Sitemap::UrlSet)
                collect(sitemap);
        } catch (const SitemapError& error) {
            problems.push_back(error.what());
        }
    }
    return sites;
}

} // namespace torvane
