#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

// Text in the code page the program keeps its files in, windows-1252, as UTF-8: for what leaves
// the program in UTF-8 (a web address as a browser sends it, a page of today). Every byte maps to
// one character: 0x80 to 0x9F to the typographic characters windows-1252 puts there, the five it
// leaves undefined to the control characters of the same number, as Windows does.
std::string utf8FromWindows1252(std::string_view text);

// A character of UTF-8 text that windows-1252 has no byte for.
class NotInWindows1252 : public std::runtime_error {
public:
    NotInWindows1252(char32_t codePoint, std::string character);
    char32_t codePoint() const { return codePoint_; }
    const std::string& character() const { return character_; } // its UTF-8

private:
    char32_t codePoint_;
    std::string character_;
};

// UTF-8 text (an argument as typed) as windows-1252: each character to its byte, the reverse of
// utf8FromWindows1252. A byte that starts no valid UTF-8 sequence is kept as it is: it is taken
// to be windows-1252 already. Throws NotInWindows1252 for the first character it cannot hold;
// its message names it ("'Ł' (U+0141) is not a character of windows-1252, ...").
std::string windows1252FromUtf8(std::string_view text);

// Whether the text is valid UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF).
bool isUtf8(std::string_view text);

// Text meant to be UTF-8 (a server's words) made sure to be: its valid UTF-8 as it is, and a
// byte that starts no valid sequence (a stray windows-1252 byte) as that character in UTF-8.
std::string utf8WithStrayBytesAsWindows1252(std::string_view text);

} // namespace torvane
