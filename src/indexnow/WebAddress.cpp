#include "indexnow/WebAddress.h"

#include "util/AsciiCase.h"
#include "util/PercentEncoding.h"

#include <curl/curl.h>

#include <memory>

namespace torvane {

namespace {

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK || !raw)
        return std::nullopt;
    const std::unique_ptr<char, TextFree> owned(raw);
    return std::string(raw);
}

// The characters windows-1252 puts at 0x80..0x9F, where Latin-1 has control codes; the five
// bytes it leaves undefined keep their Latin-1 meaning.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string WebAddress::origin() const {
    return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

std::optional<WebAddress> parseWebAddress(std::string_view address) {
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    WebAddress parsed;
    const auto scheme = part(url.get(), CURLUPART_SCHEME);
    const auto host = part(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    parsed.scheme = foldCase(*scheme);
    if (parsed.scheme != "http" && parsed.scheme != "https")
        return std::nullopt;
    parsed.host = foldCase(*host);
    parsed.port = part(url.get(), CURLUPART_PORT).value_or("");
    return parsed;
}

std::string webAddressFromUtf8(std::string utf8) {
    // Sitemaps hold addresses that are fit already: those are handed back as they came.
    return percentEncodeUnprintable(std::move(utf8));
}

std::string webAddressFromSiteText(std::string_view windows1252) {
    std::string utf8;
    utf8.reserve(windows1252.size());
    for (const char c : windows1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0)
            appendUtf8(utf8, kWindows1252High[byte - 0x80]);
        else
            appendUtf8(utf8, byte);
    }
    return webAddressFromUtf8(std::move(utf8));
}

} // namespace torvane
