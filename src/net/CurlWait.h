#pragma once

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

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

// Runs the caller's code (the host's, a view's) from inside a libcurl callback. An exception
// cannot pass through libcurl: it is kept, the callback tells libcurl to stop, and the exception
// is thrown again once libcurl has returned.
class CallbackGuard {
public:
    // False when `f` threw, or an earlier call did: the callback should then fail its transfer.
    template <typename F> bool run(F&& f) {
        if (pending_)
            return false;
        try {
            f();
            return true;
        } catch (...) {
            pending_ = std::current_exception();
            return false;
        }
    }
    bool failed() const { return pending_ != nullptr; }
    void reset() { pending_ = nullptr; }
    void rethrowIfFailed() {
        if (pending_)
            std::rethrow_exception(std::exchange(pending_, nullptr));
    }

private:
    std::exception_ptr pending_;
};

// How long a transfer may take to connect, how long it may go on at under 10 bytes a second
// (silence included), and how long a download may take in all, before it fails with libcurl's
// time-out, 28 (0: no such limit). Every network client of the program takes the same, so an
// unattended run cannot hang for good. The deadline bounds downloads (a sitemap, a key file, the
// data update's files): a server that drips just above the stall rate could hold one for days.
struct TransferLimits {
    std::chrono::seconds connect{30};
    std::chrono::seconds stall{120};
    std::chrono::seconds deadline{600};

    bool operator==(const TransferLimits&) const = default;
};

// The limits in force for the whole program: the defaults until start-up sets those of the
// stored settings (the window as it reads them, the command line before its command runs).
TransferLimits transferLimits();
void setTransferLimits(const TransferLimits& limits);

void applyTransferLimits(CURL* easy, const TransferLimits& limits);

// The text of a failed transfer: libcurl's own (its error buffer, else the code's text), except
// that a transfer ended by the deadline says so, naming the setting that sets it.
std::string transferErrorText(CURL* easy, CURLcode code, const char* errorBuffer,
                              const TransferLimits& limits);

} // namespace torvane
