/*
 * Writes bytes as %XX escapes, singly or wherever a text needs them.
 */
#include "util/PercentEncoding.h"

#include <algorithm>

namespace torvane {

void appendPercentEscape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    // High half first: 0xE9 gives "%E9".
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

std::string percentEncodeUnprintable(std::string text) {
    const auto unfit = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte >= 0x7F;
    };
    const auto first = std::find_if(text.begin(), text.end(), unfit);
    if (first == text.end())
        return text;
    // Everything before the first unfit byte is already known to be fit and is copied in one
    // piece.
    std::string out(text.begin(), first);
    // Each escape adds two bytes, so this leaves room for eight.
    out.reserve(text.size() + 16);
    for (auto at = first; at != text.end(); ++at) {
        if (unfit(*at))
            appendPercentEscape(out, static_cast<unsigned char>(*at));
        else
            out.push_back(*at);
    }
    return out;
}

} // namespace torvane
