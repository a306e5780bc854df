#pragma once

#include <string>
#include <string_view>

namespace torvane {

// Text fit to show a person in a message or on a terminal: each control character (the bytes
// below 0x20, and 0x7F) written as \xNN, so that data cannot move the cursor, retitle a terminal
// or forge lines. The bytes in `keep` pass as they are.
std::string printable(std::string_view text, std::string_view keep = {});

} // namespace torvane
