#include "app/JsonOutput.h"

#include "app/TerminalOutput.h"
#include "util/CodePage.h"
#include "util/UtcTime.h"

#include <iostream>

namespace torvane::app {

Json jsonText(std::string_view bytes) {
    return utf8FromWindows1252(bytes);
}

Json jsonUtf8(std::string_view text) {
    return utf8WithStrayBytesAsWindows1252(text);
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
