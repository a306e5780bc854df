/*
 * Passes the limits to libcurl as the long values its options take.
 */
#include "util/TransferLimits.h"

namespace torvane {

void applyTransferLimits(CURL* handle, const TransferLimits& limits) {
    // Given in milliseconds: 30 seconds become 30000.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(limits.connect).count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(limits.lowSpeedTime.count()));
}

} // namespace torvane
