#include "app/JsonOutput.h"

#include "app/TerminalOutput.h"
#include "util/CodePage.h"

#include <ctime>
#include <iostream>

namespace torvane::app {

nlohmann::json jsonText(std::string_view bytes) {
    return utf8FromWindows1252(bytes);
}

std::string jsonTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void printJson(const nlohmann::json& document) {
    // Strict: a string that is not UTF-8 here was made without jsonText, a fault to see at once.
    const std::string text = document.dump(2) + "\n";
    std::cout.flush();
    std::streambuf* out = unfilteredStandardOutput();
    out->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    out->pubsync();
}

} // namespace torvane::app
