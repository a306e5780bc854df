#pragma once

#include <string>
#include <string_view>

namespace torvane {

// The text layout shared by the text reports and the mail bodies: a double rule of 65 "=", a
// single rule of 65 "-", and labels filled with spaces to 21 characters followed by ": ".
inline std::string doubleRule() {
    return std::string(65, '=');
}
inline std::string singleRule() {
    return std::string(65, '-');
}

inline std::string labelled(std::string_view label, std::string_view value) {
    std::string line(label);
    if (line.size() < 21)
        line.append(21 - line.size(), ' ');
    line.append(": ").append(value);
    return line;
}

} // namespace torvane
