#pragma once

#include <string>
#include <string_view>

namespace torvane {

// Text in the code page the program keeps its files in, windows-1252, as UTF-8: for what leaves
// the program in UTF-8 (a web address as a browser sends it, a page of today). Every byte maps to
// one character: 0x80 to 0x9F to the typographic characters windows-1252 puts there, the five it
// leaves undefined to the control characters of the same number, as Windows does.
std::string utf8FromWindows1252(std::string_view text);

} // namespace torvane
