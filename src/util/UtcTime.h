#pragma once

#include <chrono>
#include <string>

namespace torvane {

// "2026-12-17T09:30:00Z": a time point as ISO 8601 in UTC, to the second. The rank history
// stores times so, and the commands' JSON prints them so, and the two must compare as text.
std::string isoUtcTime(std::chrono::system_clock::time_point when);

} // namespace torvane
