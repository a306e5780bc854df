#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <optional>

namespace torvane {

class Host;

// Makes libcurl ready once per process; throws std::runtime_error when it cannot be.
void initCurl();

// Drives the transfer on `multi` until it ends, letting the host's message point run between
// slices of at most a few milliseconds, so that the window stays live and a Cancel handled there
// takes effect at once. Returns the transfer's result, or nothing as soon as `stop` says so
// (it is asked before and after each message point).
std::optional<CURLcode> waitForTransfer(CURLM* multi, Host& host,
                                        const std::function<bool()>& stop);

// How long a transfer may take to connect, and how long it may go on at under 10 bytes a second
// before it fails (0: no such limit). Every network client of the program takes the same.
struct TransferLimits {
    std::chrono::seconds connect{30};
    std::chrono::seconds stall{120};
};

// The limits in force: the defaults until a setting supplies its own.
inline TransferLimits transferLimits() {
    return TransferLimits{};
}

void applyTransferLimits(CURL* easy, const TransferLimits& limits);

} // namespace torvane
