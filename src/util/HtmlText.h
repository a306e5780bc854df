#pragma once

#include <string>
#include <string_view>

namespace torvane {

// Data made safe for HTML text and for a double-quoted attribute value: "&", "<", ">" and '"'
// become character references, every other byte stays as it is, so data without those four
// characters comes out byte for byte. A title "Beta <Shop>" then shows as typed instead of
// opening a tag, and a quote in an address cannot end the attribute it stands in.
std::string htmlEscaped(std::string_view text);

} // namespace torvane
