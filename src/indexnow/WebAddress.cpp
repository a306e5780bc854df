/*
 * Rewrites web addresses in one normal form and notes their site and where the path begins.
 * normalWebAddress does the work: it cuts the text into scheme, user information, host, port and
 * the rest, cleans each part, joins them again and lets libcurl accept or reject the outcome. The
 * other entry points wrap it and differ in what they give back when the text is no such address.
 */
#include "indexnow/WebAddress.h"

#include "util/AsciiCase.h"
#include "util/CodePage.h"
#include "util/CurlUrl.h"
#include "util/PercentEncoding.h"

#include <curl/curl.h>
#include <idn2.h>

#include <memory>

namespace torvane {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The path, query and fragment with every unfit byte escaped and every escape kept.
void appendEncoded(std::string& out, std::string_view rest) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const auto byte = static_cast<unsigned char>(rest[i]);
        // Two hex digits must follow for an escape to be kept: %41 stays, its digits copied on the
        // next turns, while the last byte of "100%" is itself escaped.
        if (byte == '%' && i + 2 < rest.size() && isHex(rest[i + 1]) && isHex(rest[i + 2]))
            out.push_back('%');
        else if (byte == '%' || !isPlainAddressByte(byte))
            appendPercentEscape(out, byte);
        else
            out.push_back(static_cast<char>(byte));
    }
}

// The host in lower case, an internationalised name as its IDNA form; nothing when it is none.
std::optional<std::string> asciiHost(std::string_view host) {
    bool ascii = true;
    for (const char c : host)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII names bypass libidn2, so a bracketed IPv6 address comes through with only its case
    // folded.
    if (ascii)
        return foldCase(host);
    char* converted = nullptr;
    const std::string name(host);
    // The current rules first (IDNA 2008 with UTS #46), then the transitional ones that older
    // names were registered under.
    if (idn2_to_ascii_8z(name.c_str(), &converted, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) !=
            IDN2_OK &&
        idn2_to_ascii_8z(name.c_str(), &converted, IDN2_TRANSITIONAL | IDN2_NFC_INPUT) != IDN2_OK)
        return std::nullopt;
    std::string result = foldCase(converted);
    // libidn2 allocated this buffer, so it is released with the library's own function once the
    // text has been copied.
    idn2_free(converted);
    return result;
}

} // namespace

std::string WebAddress::origin() const {
    return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

std::optional<NormalAddress> normalWebAddress(std::string_view utf8) {
    const std::size_t colon = utf8.find("://");
    if (colon == std::string_view::npos)
        return std::nullopt;
    NormalAddress address;
    WebAddress& site = address.site;
    site.scheme = foldCase(utf8.substr(0, colon));
    if (site.scheme != "http" && site.scheme != "https")
        return std::nullopt;
    const std::string_view rest = utf8.substr(colon + 3);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view userinfo;
    // The last @ ends the user information, so one inside a password does not cut the host short.
    // The @ stays with the user information and is written back with it.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        userinfo = authority.substr(0, at + 1);
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    const std::size_t portColon = authority.rfind(':');
    // A colon inside brackets belongs to an IPv6 address: [::1] has no port, [::1]:8080 has port
    // 8080. front() is reached only when a colon was found, so the authority is not empty there.
    if (portColon != std::string_view::npos &&
        (authority.front() != '[' || authority.find(']') < portColon)) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    const auto ascii = asciiHost(host);
    if (!ascii || ascii->empty())
        return std::nullopt;
    site.host = *ascii;
    // Only the scheme's own port is dropped: http with port 443 keeps it.
    if ((site.scheme == "http" && port != "80") || (site.scheme == "https" && port != "443"))
        site.port = port;

    std::string& text = address.text;
    text.reserve(utf8.size() + 8);
    text = site.scheme + "://";
    appendEncoded(text, userinfo);
    text += site.host;
    if (!site.port.empty())
        text += ":" + site.port;
    address.pathStart = text.size();
    if (authorityEnd == rest.size() || rest[authorityEnd] != '/')
        text += '/';
    appendEncoded(text, rest.substr(authorityEnd));

    // The library's parser has the last word on what is an address: a port that is no number,
    // a host with bytes no host can hold.
    const CurlUrl url = parseCurlUrl(text);
    if (!url)
        return std::nullopt;
    const auto parsedHost = curlUrlPart(url.get(), CURLUPART_HOST);
    if (!parsedHost || parsedHost->empty())
        return std::nullopt;
    // The text returned is the one built here; libcurl's reading of it serves only as a check.
    return address;
}

std::optional<WebAddress> parseWebAddress(std::string_view address) {
    auto normal = normalWebAddress(address);
    if (!normal)
        return std::nullopt;
    return std::move(normal->site);
}

std::string webAddressFromUtf8(std::string utf8) {
    // normalWebAddress only views the string, so it is still whole for the fallback below.
    if (auto normal = normalWebAddress(utf8))
        return std::move(normal->text);
    return percentEncodeUnprintable(std::move(utf8));
}

std::string webAddressFromSiteText(std::string_view windows1252) {
    std::string utf8 = utf8FromWindows1252(windows1252);
    // A bare path has no scheme and would be refused as an address, so it is only escaped.
    // Conversion has come first: the windows-1252 byte E9 is by now C3 A9 and yields two escapes.
    if (!utf8.empty() && utf8.front() == '/') {
        // A path from a site's root.
        std::string path;
        appendEncoded(path, utf8);
        return path;
    }
    return webAddressFromUtf8(std::move(utf8));
}

} // namespace torvane
