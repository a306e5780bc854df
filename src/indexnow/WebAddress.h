#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// An http or https address taken apart by libcurl's URL parser.
struct WebAddress {
    std::string scheme; // "http" or "https", lower case
    std::string host;   // lower case; an IPv6 address keeps its brackets
    std::string port;   // as written; empty when the address names none

    // SCHEME://HOST[:PORT]: the site a key file proves.
    std::string origin() const;
};

// The parts of an http or https address with a host; nothing for anything else (another
// scheme, no host, bytes a URL cannot hold).
std::optional<WebAddress> parseWebAddress(std::string_view address);

// An address as engines want it in a request: bytes above 127, spaces and control bytes
// percent-encoded, everything else as written. `utf8` is already UTF-8 (a sitemap's text).
std::string webAddressFromUtf8(std::string utf8);

// The same for an address as the site files hold it, in windows-1252: its characters are made
// UTF-8 first, as a browser would send them.
std::string webAddressFromSiteText(std::string_view windows1252);

} // namespace torvane
