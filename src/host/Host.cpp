/*
 * Builds a host's default date and time texts in local time. Day, month and hour numbers are
 * written by hand because strftime would pad them with zeros; it supplies the names, minutes and
 * seconds.
 */
#include "host/Host.h"

#include <ctime>

namespace torvane {

namespace {

std::tm localTime(Host::TimePoint when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string format(Host::TimePoint when, const char* pattern) {
    const std::tm tm = localTime(when);
    char buffer[128];
    // Gives 0, and so an empty text, when the result does not fit the buffer.
    const size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
    return std::string(buffer, n);
}

} // namespace

// Defaults in the United States English forms; the window uses the user's locale instead.
std::string Host::shortDate(TimePoint when) {
    const std::tm tm = localTime(when);
    // Months count from 0 and years from 1900.
    return std::to_string(tm.tm_mon + 1) + "/" + std::to_string(tm.tm_mday) + "/" +
           std::to_string(tm.tm_year + 1900);
}

std::string Host::longDate(TimePoint when) {
    const std::tm tm = localTime(when);
    return format(when, "%A, %B ") + std::to_string(tm.tm_mday) + format(when, ", %Y");
}

std::string Host::longTime(TimePoint when) {
    const std::tm tm = localTime(when);
    // Hour 0 becomes 12, and 13 becomes 1.
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    return std::to_string(hour) + format(when, ":%M:%S ") + (tm.tm_hour < 12 ? "AM" : "PM");
}

} // namespace torvane
