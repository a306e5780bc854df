/*
 * Pure text rules for the FTP client: encoding names for addresses, checking server names,
 * restoring line ends, filtering dialogue lines and resolving remote paths. The functions share no
 * state and need no call order. A path is normalised when the client changes directory, then split
 * at its slashes and encoded segment by segment when an address is built.
 */
#include "net/FtpText.h"

#include <cctype>

#include "net/FtpClient.h"
#include "util/AsciiCase.h"

#include <vector>

namespace torvane {

namespace ftptext {

// A "/" is escaped as well, to "%2F", so a path must be split into segments before it comes here.
std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because a negative char would make the shift below index outside the hex
        // table; byte 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0f];
        }
    }
    return out;
}

bool isServerName(std::string_view server) {
    if (server.empty())
        return false;
    for (const char c : server) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' ||
                             c == ':' || c == '[' || c == ']';
        if (!allowed)
            return false;
    }
    // A leading colon would mean a port without a host.
    return server.front() != ':';
}

// Expects bare LF ends: a CR LF already present would come out as CR CR LF.
std::string withNetworkLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool showsMemoryAddress(std::string_view line) {
    for (size_t at = line.find("0x"); at != std::string_view::npos; at = line.find("0x", at + 2)) {
        size_t digits = 0;
        while (at + 2 + digits < line.size() &&
               std::isxdigit(static_cast<unsigned char>(line[at + 2 + digits])))
            ++digits;
        // Shorter values such as "0x1F" pass, and the search goes on behind them.
        if (digits >= 6)
            return true;
    }
    return false;
}

// The fifth character must be a space, so a longer word starting with "pass" does not match.
bool isPassCommand(std::string_view line) {
    return line.size() >= 4 && foldCase(line.substr(0, 4)) == "pass" &&
           (line.size() == 4 || line[4] == ' ');
}

} // namespace ftptext

std::string normaliseRemotePath(std::string_view path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." that nothing precedes is kept in a relative path but dropped at the root:
            // "a/../../b" gives "../b", "/../b" gives "/b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out;
}

} // namespace torvane
