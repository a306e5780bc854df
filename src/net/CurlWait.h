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
// (silence included) before it fails with libcurl's time-out, 28 (0: no such limit). Every
// network client of the program takes the same, so an unattended run cannot hang for good.
struct TransferLimits {
    std::chrono::seconds connect{30};
    std::chrono::seconds stall{120};

    bool operator==(const TransferLimits&) const = default;
};

// The limits in force for the whole program: the defaults until start-up sets those of the
// stored settings (the window as it reads them, the command line before its command runs).
TransferLimits transferLimits();
void setTransferLimits(const TransferLimits& limits);

void applyTransferLimits(CURL* easy, const TransferLimits& limits);

} // namespace torvane
