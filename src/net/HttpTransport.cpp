/*
 * Sends one HTTP request at a time through a libcurl multi handle and blocks the caller until it
 * ends. The setters only store options, which the next send hands to the one exchange that every
 * request reuses. send attaches that exchange's handle, waits while the host's events run,
 * detaches the handle and turns libcurl's code into a result. abandon only sets a flag, which the
 * wait reads to end early.
 */
#include "net/HttpTransport.h"

#include "net/CurlWait.h"
#include "net/HttpExchange.h"

#include <curl/curl.h>

#include <optional>
#include <stdexcept>

namespace torvane {

namespace {

constexpr int defaultProxyPort = 80;

} // namespace

bool isSupportedMethod(const std::string& method) {
    return method == "POST" || method == "GET";
}

std::string unsupportedMethodMessage(const std::string& method) {
    return "Method \"" + method + "\" is neither POST nor GET; nothing was sent.";
}

struct HttpTransport::Impl {
    explicit Impl(Host& h) : host(h), exchange(h) {
        multi = curl_multi_init();
        if (!multi)
            throw std::runtime_error("libcurl cannot make an HTTP handle");
    }
    // The easy handle leaves the multi handle before either is freed; the exchange is a member, so
    // it is destroyed only after this body has run.
    ~Impl() {
        curl_multi_remove_handle(multi, exchange.handle());
        curl_multi_cleanup(multi);
    }

    Host& host;
    CURLM* multi = nullptr;
    HttpExchange exchange;
    HttpExchange::Options options;
    bool inProgress = false;
    bool abandoned = false;
};

HttpTransport::HttpTransport(Host& host) : impl_(std::make_unique<Impl>(host)) {}

HttpTransport::~HttpTransport() = default;

void HttpTransport::setProxy(std::string server, int port) {
    impl_->options.proxyServer = std::move(server);
    // A port of 0 or below becomes 80.
    impl_->options.proxyPort = port > 0 ? port : defaultProxyPort;
}

void HttpTransport::setLimits(const TransferLimits& limits) {
    impl_->options.limits = limits;
}

void HttpTransport::setBodySink(BodySink sink) {
    impl_->options.bodySink = std::move(sink);
}

void HttpTransport::setBodyLimit(std::size_t maxBytes) {
    impl_->options.bodyLimit = maxBytes;
}

bool HttpTransport::busy() const {
    return impl_->inProgress;
}

void HttpTransport::abandon() {
    if (impl_->inProgress)
        impl_->abandoned = true;
}

HttpResult HttpTransport::send(const SubmissionRequest& request) {
    Impl& impl = *impl_;
    // The host's events run during the wait, so a handler there could call send again while the
    // single handle is still in use.
    if (impl.inProgress)
        throw std::logic_error("HttpTransport::send called while a request is under way");
    if (auto refused = HttpExchange::refusal(request))
        return std::move(*refused);

    // A flag left from the last request would end this one at its first check.
    impl.abandoned = false;
    impl.exchange.prepare(request, impl.options);
    if (curl_multi_add_handle(impl.multi, impl.exchange.handle()) != CURLM_OK)
        throw std::runtime_error("libcurl cannot start the request");
    impl.inProgress = true;

    // Whatever way the wait ends (an exception from the host included), the handle leaves the
    // multi stack and the transport is free for the next request.
    struct Finish {
        Impl& impl;
        ~Finish() {
            curl_multi_remove_handle(impl.multi, impl.exchange.handle());
            impl.inProgress = false;
            impl.exchange.endEvents();
        }
    };
    std::optional<CURLcode> code;
    {
        Finish finish{impl};
        code = waitForTransfer(impl.multi, impl.host, [&impl] {
            return impl.abandoned || impl.exchange.callbackFailed();
        });
    }
    // An exception held back from a callback is thrown only here, once the handle is detached and
    // the transport is free again.
    impl.exchange.rethrowIfFailed();
    return impl.exchange.finish(code);
}

} // namespace torvane
