#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torvane {

// Names in the data files match without regard to case, but only A-Z fold: the files are 8-bit
// text in no particular code page, so bytes above 127 compare as they are.
inline unsigned char foldAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

inline std::string foldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(foldAscii(c));
    return out;
}

inline bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

// A hash of a name that agrees with equalsNoCase, for the indexes of names in large files.
inline uint32_t foldedHash(std::string_view name) {
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the folded bytes
    for (char c : name) {
        hash ^= foldAscii(c);
        hash *= 1099511628211ull;
    }
    // Mix the high bits down: the indexes use the low ones, which FNV leaves weak.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    return static_cast<uint32_t>(hash ^ (hash >> 33));
}

} // namespace torvane
