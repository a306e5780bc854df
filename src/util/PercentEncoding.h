#pragma once

#include <string>
#include <string_view>

namespace torvane {

// Appends the byte as "%XX" (upper-case hexadecimal), the form addresses and forms give a byte
// that cannot stand as it is.
void appendPercentEscape(std::string& out, unsigned char byte);

// The text with every byte that cannot stand in an address as it is (controls, space, DEL and the
// bytes above 127) written as %XX; the rest, "%" included, as it is. Text that needs nothing is
// handed back without a copy.
std::string percentEncodeUnprintable(std::string text);

} // namespace torvane
