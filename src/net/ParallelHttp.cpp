/*
 * Runs several HTTP requests at once on one libcurl multi handle, on the caller's thread. start
 * files each request under a ticket and attaches its exchange; waitForAny drives the transfers and
 * stores each result as libcurl reports it; take hands the result over and keeps the exchange for
 * a later request. Nothing moves between calls to waitForAny, so a caller alternates it with
 * finished and take. The ticket map owns the requests, while a second map leads from a libcurl
 * handle back to its ticket.
 */
#include "net/ParallelHttp.h"

#include "host/Host.h"
#include "net/CurlWait.h"
#include "net/HttpExchange.h"

#include <curl/curl.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace torvane {

namespace {

// The longest the wait goes without letting the host's message point run, as for one request.
constexpr int pollSliceMs = 20;

} // namespace

struct ParallelHttp::Impl {
    struct Request {
        std::unique_ptr<HttpExchange> exchange; // none for a request refused before sending
        // True while the exchange's handle is attached to the multi handle; the destructor,
        // abandon and inFlight all go by it.
        bool inFlight = false;
        std::optional<HttpResult> result;
    };

    explicit Impl(Host& h) : host(h) {
        initCurl();
        multi = curl_multi_init();
        if (!multi)
            throw std::runtime_error("libcurl cannot make an HTTP handle");
    }
    // Handles still attached are removed before the multi handle is freed; the exchanges
    // themselves go later, with the members.
    ~Impl() {
        for (auto& [ticket, request] : requests)
            if (request.inFlight)
                curl_multi_remove_handle(multi, request.exchange->handle());
        curl_multi_cleanup(multi);
    }

    // An exchange of an earlier request is used again: its handle keeps what libcurl learnt.
    std::unique_ptr<HttpExchange> exchange() {
        if (spare.empty())
            return std::make_unique<HttpExchange>(host);
        std::unique_ptr<HttpExchange> reused = std::move(spare.back());
        spare.pop_back();
        return reused;
    }

    // Shared end of a completed and an abandoned request. The handle is detached before the result
    // is built, and the raised count is what wakes waitForAny.
    void finish(Request& request, std::optional<CURLcode> code) {
        curl_multi_remove_handle(multi, request.exchange->handle());
        request.inFlight = false;
        request.result = request.exchange->finish(code);
        ++finishedCount;
    }

    Host& host;
    CURLM* multi = nullptr;
    HttpExchange::Options options;
    std::map<Ticket, Request> requests;
    // Holds requests in flight only: an entry goes before its request is finished, because the
    // same handle may later serve another ticket.
    std::map<CURL*, Ticket> byHandle;
    std::vector<std::unique_ptr<HttpExchange>> spare;
    Ticket next = 0;
    // Only ever rises, and counts refused and abandoned requests too; take does not lower it.
    std::size_t finishedCount = 0;
};

ParallelHttp::ParallelHttp(Host& host) : impl_(std::make_unique<Impl>(host)) {
    impl_->options.events = false;
}

ParallelHttp::~ParallelHttp() = default;

void ParallelHttp::setProxy(std::string server, int port) {
    impl_->options.proxyServer = std::move(server);
    impl_->options.proxyPort = port > 0 ? port : 80;
}

ParallelHttp::Ticket ParallelHttp::start(const SubmissionRequest& request) {
    return start(request, {}, impl_->options.bodyLimit);
}

ParallelHttp::Ticket ParallelHttp::start(const SubmissionRequest& request,
                                         HttpTransport::BodySink sink, std::size_t bodyLimit) {
    Impl& impl = *impl_;
    // Tickets count up from 0 and are not reused, even when the request is refused or fails to
    // start.
    const Ticket ticket = impl.next++;
    Impl::Request& started = impl.requests[ticket];
    if (auto refused = HttpExchange::refusal(request)) {
        started.result = std::move(*refused);
        ++impl.finishedCount;
        return ticket;
    }
    started.exchange = impl.exchange();
    // A copy, so this request's sink and limit do not reach later ones.
    HttpExchange::Options options = impl.options;
    options.bodySink = std::move(sink);
    options.bodyLimit = bodyLimit;
    started.exchange->prepare(request, options);
    if (curl_multi_add_handle(impl.multi, started.exchange->handle()) != CURLM_OK) {
        // The caller never receives this ticket, so its entry must not stay behind.
        impl.requests.erase(ticket);
        throw std::runtime_error("libcurl cannot start the request");
    }
    started.inFlight = true;
    impl.byHandle[started.exchange->handle()] = ticket;
    return ticket;
}

// Only requests that finish during this call count. With 3 finished on entry, it returns once the
// count is 4 or more, and one pass may finish several. A request refused in start was counted
// before, so check finished for it rather than wait here. stop is called without a test for
// emptiness, so it must hold a function.
void ParallelHttp::waitForAny(const std::function<bool()>& stop) {
    Impl& impl = *impl_;
    const std::size_t before = impl.finishedCount;
    const auto done = [&] { return impl.finishedCount != before || inFlight() == 0 || stop(); };
    for (;;) {
        int running = 0;
        curl_multi_perform(impl.multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found = impl.byHandle.find(message->easy_handle);
            if (found == impl.byHandle.end())
                continue;
            // Copied out first, because the message is no longer valid once finish removes the
            // handle.
            const CURLcode code = message->data.result;
            Impl::Request& request = impl.requests.at(found->second);
            impl.byHandle.erase(found);
            impl.finish(request, code);
        }
        if (done())
            return;
        impl.host.processEvents();
        // Asked again because the host's events may have abandoned a request or made stop true;
        // without this the poll could add a needless delay.
        if (done())
            return;
        curl_multi_poll(impl.multi, nullptr, 0, pollSliceMs, nullptr);
    }
}

bool ParallelHttp::finished(Ticket ticket) const {
    const auto found = impl_->requests.find(ticket);
    return found != impl_->requests.end() && found->second.result.has_value();
}

HttpResult ParallelHttp::take(Ticket ticket) {
    Impl& impl = *impl_;
    const auto found = impl.requests.find(ticket);
    if (found == impl.requests.end() || !found->second.result)
        throw std::logic_error("ParallelHttp::take of a request not finished");
    Impl::Request request = std::move(found->second);
    // The ticket is forgotten before any held exception is thrown, so a second take of it gives
    // the logic error.
    impl.requests.erase(found);
    if (request.exchange) {
        request.exchange->endEvents();
        // A host callback that threw is thrown here, for the request it belongs to.
        std::unique_ptr<HttpExchange> exchange = std::move(request.exchange);
        // Stored as a spare before the rethrow, so the exchange stays usable even when this call
        // throws.
        impl.spare.push_back(std::move(exchange));
        impl.spare.back()->rethrowIfFailed();
    }
    return std::move(*request.result);
}

void ParallelHttp::abandon(Ticket ticket) {
    Impl& impl = *impl_;
    const auto found = impl.requests.find(ticket);
    if (found == impl.requests.end() || !found->second.inFlight)
        return;
    impl.byHandle.erase(found->second.exchange->handle());
    impl.finish(found->second, std::nullopt);
}

void ParallelHttp::abandonAll() {
    // abandon changes the request in place and erases only from byHandle, so this loop over the
    // map stays valid.
    for (auto& [ticket, request] : impl_->requests)
        if (request.inFlight)
            abandon(ticket);
}

std::size_t ParallelHttp::inFlight() const {
    std::size_t count = 0;
    for (const auto& [ticket, request] : impl_->requests)
        count += request.inFlight ? 1 : 0;
    return count;
}

} // namespace torvane
