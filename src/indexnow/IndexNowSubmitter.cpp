#include "indexnow/IndexNowSubmitter.h"

#include "host/Host.h"
#include "indexnow/IndexNowRequest.h"
#include "indexnow/SitemapSource.h"
#include "indexnow/UrlGroups.h"
#include "net/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <span>
#include <thread>

namespace torvane {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a wait goes without letting the host's message point run.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

std::string urlCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " URL" : " URLs");
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The shared endpoint is down or broken, not refusing: another endpoint may take the POST.
bool endpointUnavailable(const HttpResult& result) {
    if (result.status >= 500)
        return true;
    const std::string interrupted = std::to_string(httperror::interrupted) + ": ";
    return result.status == 0 && !result.error.starts_with(interrupted);
}

} // namespace

std::chrono::seconds retryAfterWait(const std::string& value,
                                    std::chrono::system_clock::time_point now) {
    using std::chrono::seconds;
    long long wait = -1;
    const char* end = value.data() + value.size();
    if (auto [stop, error] = std::from_chars(value.data(), end, wait);
        error == std::errc::result_out_of_range) {
        wait = IndexNowSubmitter::kMaxWait.count();
    } else if (error != std::errc() || stop != end) {
        wait = -1;
        // An HTTP date: the time to try again.
        const time_t when = curl_getdate(value.c_str(), nullptr);
        if (when != -1)
            wait = std::max<long long>(0, when - std::chrono::system_clock::to_time_t(now));
    }
    if (wait < 0)
        return IndexNowSubmitter::kDefaultWait;
    return seconds(std::min<long long>(wait, IndexNowSubmitter::kMaxWait.count()));
}

class IndexNowSubmitter::Impl {
public:
    Impl(Host& host, IndexNowView& view) : host_(host), view_(view), transport_(host) {}

    IndexNowSummary run(const IndexNowJob& job);

    void cancel() {
        cancelled_ = true;
        transport_.abandon();
    }

    HttpTransport& transport() { return transport_; }
    bool running() const { return running_; }

private:
    void collect(const IndexNowJob& job);
    void readSource(const std::string& source, bool mayBeIndex);
    void submitGroup(const IndexNowJob& job, const UrlGroups::Group& group);
    void submitChunk(const IndexNowJob& job, const IndexNowEngine& engine,
                     const IndexNowTarget& target, std::span<const std::string> urls);
    HttpResult sendWithRetries(const IndexNowEngine& engine, const SubmissionRequest& request);
    bool wait(std::chrono::seconds duration);
    void recordOne(bool received, const std::string& line);

    Host& host_;
    IndexNowView& view_;
    HttpTransport transport_;
    bool cancelled_ = false;
    bool running_ = false;
    UrlGroups groups_;
    IndexNowSummary summary_;
    int done_ = 0;
};

IndexNowSummary IndexNowSubmitter::Impl::run(const IndexNowJob& job) {
    cancelled_ = false;
    running_ = true;
    groups_ = UrlGroups();
    summary_ = IndexNowSummary();
    done_ = 0;
    struct Idle {
        bool& running;
        ~Idle() { running = false; }
    } idle{running_};

    view_.progress(0, 0);
    collect(job);
    if (cancelled_) {
        summary_.cancelled = true;
        return summary_;
    }
    summary_.urls = groups_.urlCount();
    summary_.hosts = groups_.groups().size();
    if (groups_.empty()) {
        view_.notice("Nothing to submit: no http or https page address was found.");
        return summary_;
    }

    for (const UrlGroups::Group& group : groups_.groups()) {
        const std::size_t chunks = (group.urls.size() + kIndexNowMaxUrls - 1) / kIndexNowMaxUrls;
        summary_.posts += static_cast<int>(chunks * job.engines.size());
    }
    view_.progress(0, summary_.posts);
    for (const UrlGroups::Group& group : groups_.groups()) {
        submitGroup(job, group);
        if (cancelled_)
            break;
    }
    summary_.cancelled = cancelled_;
    if (cancelled_)
        view_.notice("Cancelled.");
    std::string line = "Summary: " + std::to_string(summary_.received) + " of " +
                       plural(summary_.posts, "POST", "POSTs") + " received, " +
                       std::to_string(summary_.failed) + " failed; " + urlCount(summary_.urls) +
                       " of " + plural(summary_.hosts, "host", "hosts");
    if (summary_.sitemapErrors > 0)
        line += "; " + plural(summary_.sitemapErrors, "sitemap", "sitemaps") + " not read";
    view_.recorded(line + ".");
    return summary_;
}

void IndexNowSubmitter::Impl::collect(const IndexNowJob& job) {
    for (const std::string& url : job.urls)
        if (!groups_.add(url))
            view_.notice("Warning: " + url + " is not an http or https address; left out.");
    for (const std::string& source : job.sitemaps) {
        if (cancelled_)
            return;
        readSource(source, true);
    }
}

void IndexNowSubmitter::Impl::readSource(const std::string& source, bool mayBeIndex) {
    view_.status("Reading sitemap " + source);
    Sitemap sitemap;
    try {
        sitemap = readSitemap(source, transport_);
    } catch (const SitemapError& error) {
        if (cancelled_)
            return;
        ++summary_.sitemapErrors;
        view_.notice(std::string("Error: sitemap ") + error.what() + "; nothing of it is sent.");
        return;
    }
    for (const std::string& warning : sitemap.warnings)
        view_.notice("Warning: " + warning + ".");

    if (sitemap.kind == Sitemap::Index) {
        if (!mayBeIndex) {
            view_.notice("Warning: sitemap " + source +
                         " is an index inside an index; it is not followed.");
            return;
        }
        for (const std::string& child : sitemap.locations) {
            if (cancelled_)
                return;
            const std::string address = webAddressFromUtf8(child);
            if (isWebSource(address))
                readSource(address, false);
            else
                view_.notice("Warning: sitemap index " + source + " lists " + address +
                             ", which is not an http or https address; it is not read.");
        }
        return;
    }
    std::size_t leftOut = 0;
    for (std::string& location : sitemap.locations)
        if (!groups_.add(std::move(location)))
            ++leftOut;
    if (leftOut > 0)
        view_.notice("Warning: sitemap " + source + ": " +
                     plural(leftOut, "entry is not an http or https address and was",
                            "entries are not http or https addresses and were") +
                     " left out.");
}

void IndexNowSubmitter::Impl::submitGroup(const IndexNowJob& job, const UrlGroups::Group& group) {
    IndexNowTarget target{group.site.host, {}};
    std::string refusal;
    try {
        requireUsableKey(job.keys.key);
        target.keyLocation = keyLocationFor(group.site, job.keys);
    } catch (const IndexNowRefusal& refused) {
        refusal = refused.what();
    }
    const std::span<const std::string> urls(group.urls);
    for (std::size_t start = 0; start < urls.size(); start += kIndexNowMaxUrls) {
        const auto chunk = urls.subspan(start, std::min(kIndexNowMaxUrls, urls.size() - start));
        for (const IndexNowEngine& engine : job.engines) {
            if (cancelled_)
                return;
            if (refusal.empty())
                submitChunk(job, engine, target, chunk);
            else
                recordOne(false, "Failed: " + engine.name + ": " + urlCount(chunk.size()) + " of " +
                                     target.host + ": " + refusal);
        }
    }
}

void IndexNowSubmitter::Impl::submitChunk(const IndexNowJob& job, const IndexNowEngine& engine,
                                          const IndexNowTarget& target,
                                          std::span<const std::string> urls) {
    const std::string what = urlCount(urls.size()) + " of " + target.host;
    view_.status("Sending " + what + " to " + engine.name);
    const SubmissionRequest request =
        indexNowPost(engine.endpoint, engine.engineAddress, target, job.keys.key, urls);
    const IndexNowEngine* answering = &engine;
    HttpResult result = sendWithRetries(engine, request);
    if (!cancelled_ && !result.ok && job.fallback && engine.name == kSharedIndexNowEngine &&
        endpointUnavailable(result)) {
        view_.notice(engine.name + " could not take " + what + " (" + result.error +
                     "); sending them to " + job.fallback->name + " instead, once.");
        answering = &*job.fallback;
        SubmissionRequest again = request;
        again.address = job.fallback->endpoint;
        again.engineAddress = job.fallback->engineAddress;
        result = sendWithRetries(*job.fallback, again);
    }
    if (cancelled_)
        return;
    if (result.ok)
        recordOne(true, "Submitted: " + answering->name + ": " + what + " (" +
                            indexNowStatusText(result) + ")");
    else
        recordOne(false, "Failed: " + answering->name + ": " + what + ": " +
                             indexNowFailure(result, target));
}

HttpResult IndexNowSubmitter::Impl::sendWithRetries(const IndexNowEngine& engine,
                                                    const SubmissionRequest& request) {
    for (int retry = 1;; ++retry) {
        HttpResult result = transport_.send(request);
        if (cancelled_ || result.status != 429 || retry > kMaxRetries)
            return result;
        const auto delay = retryAfterWait(result.retryAfter, host_.now());
        view_.notice(engine.name + " answered 429 Too Many Requests; trying again in " +
                     plural(static_cast<std::size_t>(delay.count()), "second", "seconds") + " (" +
                     std::to_string(retry) + " of " + std::to_string(kMaxRetries) + ").");
        view_.status("Waiting to try " + engine.name + " again");
        if (!wait(delay))
            return result;
    }
}

bool IndexNowSubmitter::Impl::wait(std::chrono::seconds duration) {
    const auto deadline = Clock::now() + duration;
    for (;;) {
        host_.processEvents();
        if (cancelled_)
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(kWaitSlice, deadline - now));
    }
}

void IndexNowSubmitter::Impl::recordOne(bool received, const std::string& line) {
    ++(received ? summary_.received : summary_.failed);
    view_.recorded(line);
    view_.progress(++done_, summary_.posts);
    host_.processEvents();
}

IndexNowSubmitter::IndexNowSubmitter(Host& host, IndexNowView& view)
    : impl_(std::make_unique<Impl>(host, view)) {}

IndexNowSubmitter::~IndexNowSubmitter() = default;

void IndexNowSubmitter::setProxy(const std::string& server, int port) {
    impl_->transport().setProxy(server, port);
}

IndexNowSummary IndexNowSubmitter::run(const IndexNowJob& job) {
    return impl_->run(job);
}

void IndexNowSubmitter::cancel() {
    impl_->cancel();
}

bool IndexNowSubmitter::running() const {
    return impl_->running();
}

} // namespace torvane
