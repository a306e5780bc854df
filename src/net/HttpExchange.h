#pragma once

// One HTTP request and its answer on a libcurl easy handle of its own: what HttpTransport sends
// one at a time and ParallelHttp several at once on one multi handle. Internal to the transports.

#include "host/Host.h"
#include "net/CurlWait.h"
#include "net/HttpTransport.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

class HttpExchange {
public:
    struct Options {
        std::string proxyServer; // empty: directly
        int proxyPort = 80;
        std::optional<TransferLimits> limits; // the program's when none are set
        HttpTransport::BodySink bodySink;
        std::size_t bodyLimit = std::numeric_limits<std::size_t>::max();
        // Whether the answer goes to Host::transferEvent. Several answers at once would
        // interleave there, so a parallel exchange keeps quiet.
        bool events = true;
    };

    explicit HttpExchange(Host& host);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // Why the request cannot be sent (its method or its address), as the failed result; nothing
    // when it can.
    static std::optional<HttpResult> refusal(const SubmissionRequest& request);

    // Readies the handle for the request, forgetting the last answer.
    void prepare(const SubmissionRequest& request, const Options& options);
    CURL* handle() const { return easy_; }
    bool callbackFailed() const { return callbacks_.failed(); }
    // The End event, when an answer started; the window only shows it, so it cannot fail this.
    void endEvents();
    void rethrowIfFailed() { callbacks_.rethrowIfFailed(); }
    // The result once the handle has left its multi handle: `code` is libcurl's, nothing when
    // the request was abandoned.
    HttpResult finish(std::optional<CURLcode> code);

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    void started();
    void event(TransferEvent kind, std::string_view text);

    Host& host_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    Options options_;
    TransferLimits applied_; // those of the request under way
    std::size_t headerBytes_ = 0;
    bool headerComplete_ = false;
    bool headerOverLimit_ = false;
    std::size_t bodyBytes_ = 0;
    bool overLimit_ = false;
    bool answerStarted_ = false;
    std::string address_;
    HttpResult result_;
    CallbackGuard callbacks_;
};

} // namespace torvane
