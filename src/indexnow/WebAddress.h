#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// An http or https address taken apart.
struct WebAddress {
    std::string scheme; // "http" or "https", lower case
    std::string host;   // lower case, an internationalised name as its IDNA (punycode) form; an
                        // IPv6 address keeps its brackets
    std::string port;   // empty when the address names none or the scheme's own (80, 443)

    // SCHEME://HOST[:PORT]: the site a key file proves.
    std::string origin() const;
};

// An address in the RFC 3986 form engines take, and its site.
struct NormalAddress {
    std::string text; // SCHEME://[USER@]HOST[:PORT]/PATH[?QUERY][#FRAGMENT]
    WebAddress site;
    std::size_t pathStart = 0; // where the path begins in `text`
};

// `utf8` (an address as a sitemap or a user writes it) in the form engines expect: the scheme
// and host in lower case, an internationalised host as its IDNA form (libidn2), the scheme's own
// port dropped, an empty path made "/", and in the rest every byte that cannot stand in an
// address (controls, space, <, >, ", \, ^, `, {, |, }, and the bytes of non-ASCII characters)
// percent-encoded; an escape already there (%XX) stays as it is, a "%" that starts none becomes
// %25. Nothing when it is not an absolute http or https address with a host.
std::optional<NormalAddress> normalWebAddress(std::string_view utf8);

// The parts of an http or https address with a host; nothing for anything else (another
// scheme, no host, bytes a URL cannot hold).
std::optional<WebAddress> parseWebAddress(std::string_view address);

// An address as engines want it in a request (normalWebAddress); text that is no such address
// comes back with its unfit bytes percent-encoded.
std::string webAddressFromUtf8(std::string utf8);

// The same for an address or path as the site files hold it, in windows-1252: its characters
// are made UTF-8 first, as a browser would send them.
std::string webAddressFromSiteText(std::string_view windows1252);

// True when the byte can stand as it is in the path, query or fragment of a normal address.
constexpr bool isPlainAddressByte(unsigned char byte) {
    if (byte <= 0x20 || byte >= 0x7F)
        return false;
    switch (byte) {
    case '<':
    case '>':
    case '"':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

} // namespace torvane
