#pragma once

#include <curl/curl.h>

#include <chrono>

namespace torvane {

// How long a network transfer may go without progress before it is given up. Every transfer
// that can meet a server gone quiet takes these limits (the HTTP transport, so the run and the
// rank check, and the FTP update), so that an unattended run cannot hang for good.
struct TransferLimits {
    // The longest a connection may take to open.
    std::chrono::seconds connect{30};
    // A transfer that moves fewer than `lowSpeedBytes` a second for this long (silence
    // included) ends with libcurl's time-out, 28. Zero sets no such limit.
    std::chrono::seconds lowSpeedTime{120};
    long lowSpeedBytes = 10;

    bool operator==(const TransferLimits&) const = default;
};

// Sets the limits on a libcurl handle (after curl_easy_reset, which clears them).
void applyTransferLimits(CURL* handle, const TransferLimits& limits);

} // namespace torvane
