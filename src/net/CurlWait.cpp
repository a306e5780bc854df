/*
 * Drives a libcurl transfer in short slices while the host keeps handling its events, and keeps
 * the time limits shared by the whole process. Limits are set on a handle before its transfer
 * runs; the same limits are needed afterwards to word a time-out correctly.
 */
#include "net/CurlWait.h"

#include "host/Host.h"

#include <mutex>
#include <stdexcept>

namespace torvane {

namespace {

// The longest the wait goes without letting the host's message point run.
constexpr int pollSliceMs = 20;
// Below this many bytes a second a transfer counts as stalled.
constexpr long stallBytesPerSecond = 10;

TransferLimits& limitsInForce() {
    static TransferLimits limits;
    return limits;
}

} // namespace

TransferLimits transferLimits() {
    return limitsInForce();
}

void setTransferLimits(const TransferLimits& limits) {
    limitsInForce() = limits;
}

void initCurl() {
    static std::once_flag once;
    // When the initialisation throws, call_once does not count it as done, so a later call tries
    // again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot be initialised");
    });
}

std::optional<CURLcode> waitForTransfer(CURLM* multi, Host& host,
                                        const std::function<bool()>& stop) {
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        // Finished transfers are looked for before stop is asked, so a result already in is
        // returned even if a cancel came meanwhile.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        }
        if (stop())
            return std::nullopt;
        host.processEvents();
        if (stop())
            return std::nullopt;
        // Socket activity ends this wait early; the slice is only its upper bound.
        curl_multi_poll(multi, nullptr, 0, pollSliceMs, nullptr);
    }
}

void applyTransferLimits(CURL* easy, const TransferLimits& limits) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
    // Left unset, the low-speed check stays off, which is libcurl's default. A deadline of 0 below
    // likewise means no limit.
    if (limits.stall.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, stallBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
    }
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(limits.deadline.count()));
}

std::string transferErrorText(CURL* easy, CURLcode code, const char* errorBuffer,
                              const TransferLimits& limits) {
    if (code == CURLE_OPERATION_TIMEDOUT && limits.deadline.count() > 0) {
        curl_off_t tookMicroseconds = 0;
        curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &tookMicroseconds);
        // The stall and connect limits end a transfer with the same code; only the time it
        // took tells the deadline from them.
        if (tookMicroseconds >= limits.deadline.count() * 1000000 - 500000)
            return "Not finished within the transfer deadline of " +
                   std::to_string(limits.deadline.count()) +
                   (limits.deadline.count() == 1 ? " second" : " seconds") + " (TransferDeadline)";
    }
    return errorBuffer && errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
}

} // namespace torvane
