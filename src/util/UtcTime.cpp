/*
 * Formats a time point in UTC with the C library's calendar functions.
 */
#include "util/UtcTime.h"

#include <ctime>

namespace torvane {

std::string isoUtcTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    // Fills our own tm, not a shared static one.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace torvane
