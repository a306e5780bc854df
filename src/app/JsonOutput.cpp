#include "app/JsonOutput.h"

#include "app/TerminalOutput.h"
#include "util/CodePage.h"
#include "util/UtcTime.h"

#include <iostream>

namespace torvane::app {

Json jsonText(std::string_view bytes) {
    return utf8FromWindows1252(bytes);
}

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, 0 when none starts there.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

Json jsonUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            out += utf8FromWindows1252(text.substr(0, 1));
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

std::string jsonTime(std::chrono::system_clock::time_point when) {
    return isoUtcTime(when);
}

void printJson(const Json& document) {
    // Strict: a string that is not UTF-8 here was made without jsonText, a fault to see at once.
    const std::string text = document.dump(2) + "\n";
    std::cout.flush();
    std::streambuf* out = unfilteredStandardOutput();
    out->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    out->pubsync();
}

} // namespace torvane::app
