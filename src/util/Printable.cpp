/*
 * Copies text byte by byte, putting a \x escape in place of control characters not listed in keep.
 */
#include "util/Printable.h"

namespace torvane {

std::string printable(std::string_view text, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, or bytes above 127 could be negative and count as controls.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte == 0x7f) && keep.find(c) == std::string_view::npos) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace torvane
