/*
 * Turns the texts stored in the settings into values the network code and the run can use. The
 * parsers give nothing for a text they refuse, while the functions that take the whole AppSettings
 * replace such a text with a fallback. Daily limits sit in a map and are reached through one
 * shared search that ignores letter case.
 */
#include "settings/AppSettings.h"

#include "net/CurlWait.h"
#include "settings/SettingsStore.h"
#include "util/AsciiCase.h"

namespace torvane {

std::optional<int> requestTimeoutSeconds(std::string_view text) {
    const std::optional<int> seconds = parseStoredNumber(text);
    if (!seconds || *seconds < 0)
        return std::nullopt;
    return seconds;
}

std::optional<int> parallelRequestsCount(std::string_view text) {
    const std::optional<int> count = parseStoredNumber(text);
    if (!count || *count < 1 || *count > kMaxParallelRequests)
        return std::nullopt;
    return count;
}

int parallelRequests(const AppSettings& settings) {
    // A refused text gives 1 and is not clamped: "65" runs one request at a time, not 64.
    return parallelRequestsCount(settings.parallelRequests).value_or(1);
}

std::optional<int> rankDailyLimitCount(std::string_view text) {
    // Tested before parsing, since a text that does not parse is refused, while an empty one means
    // no limit.
    if (text.empty())
        return 0;
    const std::optional<int> count = parseStoredNumber(text);
    if (!count || *count < 0)
        return std::nullopt;
    return count;
}

namespace {

// A plain scan, because the map's own ordering tells "brave" from "Brave" and its find would miss.
// Taking the map by auto& serves both the const reader and the writer.
auto findDailyLimit(auto& limits, std::string_view engine) {
    auto found = limits.begin();
    while (found != limits.end() && !equalsNoCase(found->first, engine))
        ++found;
    return found;
}

} // namespace

std::string rankDailyLimitText(const AppSettings& settings, std::string_view engine) {
    const auto found = findDailyLimit(settings.rankDailyLimits, engine);
    return found == settings.rankDailyLimits.end() ? std::string() : found->second;
}

void setRankDailyLimit(AppSettings& settings, std::string_view engine, std::string text) {
    const auto found = findDailyLimit(settings.rankDailyLimits, engine);
    if (found != settings.rankDailyLimits.end())
        found->second = std::move(text);
    else
        settings.rankDailyLimits.emplace(std::string(engine), std::move(text));
}

TransferLimits transferLimitsFor(const AppSettings& settings) {
    // Starts from the defaults, so a refused text leaves its limit as it was; a valid 0 does
    // replace it.
    TransferLimits limits;
    if (const auto seconds = requestTimeoutSeconds(settings.requestTimeout))
        limits.stall = std::chrono::seconds(*seconds);
    if (const auto seconds = requestTimeoutSeconds(settings.transferDeadline))
        limits.deadline = std::chrono::seconds(*seconds);
    return limits;
}

bool updateTlsRequired(const AppSettings& settings) {
    return equalsNoCase(settings.updateTls, "require");
}

} // namespace torvane
