/*
 * Converts text between UTF-8 and windows-1252 and checks whether bytes are valid UTF-8.
 * Everything that reads UTF-8 goes through one strict decoder, which reports length 0 for a bad
 * start; each caller then chooses what that means: keep the byte, convert it, or answer false. A
 * single table serves both directions, indexed by byte on the way to UTF-8 and searched by code
 * point on the way back. No state is kept between calls.
 */
#include "util/CodePage.h"

#include <cstdio>
#include <utility>

namespace torvane {

namespace {

// The characters windows-1252 puts at 0x80..0x9F, where Latin-1 has control codes; the five
// bytes it leaves undefined keep their Latin-1 meaning.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A char16_t needs at most three bytes, and no caller passes a surrogate, so there is no four-byte
// branch.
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

// The code point of the valid UTF-8 sequence at the start of `text` and its length; length 0
// when none starts there (a stray byte, an overlong form, a surrogate, a cut sequence).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so callers must pass text that is not empty.
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // Starting at 0xC2 shuts out 0xC0 and 0xC1, which could only begin overlong forms; the
    // overlong test below therefore needs no two-byte case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {0, 0};
    }
    // Must come before the loop, which indexes up to length - 1 without looking at the size.
    if (text.size() < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return {0, 0};
    return {code, length};
}

} // namespace

NotInWindows1252::NotInWindows1252(char32_t codePoint, std::string character)
    : std::runtime_error([&] {
          // The base class is initialised before the members, so the message copies the character
          // before it is moved into character_.
          char number[16];
          std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
          return "'" + character + "' (" + number +
                 ") is not a character of windows-1252, the code page of the program's files";
      }()),
      codePoint_(codePoint), character_(std::move(character)) {}

std::string windows1252FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto [code, length] = decodeUtf8(text);
        if (length == 0) {
            out.push_back(text.front());
            text.remove_prefix(1);
            continue;
        }
        char byte = 0;
        // U+0080 to U+009F are left to the table: U+0081 is found there and keeps its number,
        // while U+0080 is not and throws.
        bool found = code < 0x80 || (code >= 0xA0 && code <= 0xFF);
        if (found) {
            byte = static_cast<char>(code);
        } else {
            for (unsigned i = 0; i < 32 && !found; ++i)
                if (kWindows1252High[i] == code) {
                    // The table index is the offset from 0x80: U+0178 at index 31 gives 0x9F.
                    byte = static_cast<char>(0x80 + i);
                    found = true;
                }
        }
        if (!found)
            throw NotInWindows1252(code, std::string(text.substr(0, length)));
        out.push_back(byte);
        text.remove_prefix(length);
    }
    return out;
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = decodeUtf8(text.substr(i)).second;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string utf8WithStrayBytesAsWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = decodeUtf8(text).second;
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes at the next: a cut E2 82 becomes two
            // characters, U+00E2 and U+201A.
            out += utf8FromWindows1252(text.substr(0, 1));
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

std::string utf8FromWindows1252(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0)
            appendUtf8(utf8, kWindows1252High[byte - 0x80]);
        else
            appendUtf8(utf8, byte);
    }
    return utf8;
}

} // namespace torvane
