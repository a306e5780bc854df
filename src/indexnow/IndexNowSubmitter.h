#pragma once

#include "indexnow/IndexNowEngines.h"
#include "indexnow/IndexNowKey.h"
#include "indexnow/IndexNowRequest.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvane {

class Host;

// One POST as it was recorded, for a view that keeps more than the line (a report, JSON).
struct IndexNowPost {
    std::string engine; // the engine that answered (the fallback, when it stood in)
    std::string host;   // the site whose URLs it carried
    std::size_t urls = 0;
    bool received = false;
    int status = 0;             // the answer's status code, 0 when none came
    std::string message;        // "202 Accepted", or why it failed, with the advice
    std::string endpointReason; // what the endpoint said about a refusal, if anything
};

// What the submission of URLs and sitemaps shows as it goes: the window's dialog, the command
// line, a test.
class IndexNowView {
public:
    virtual ~IndexNowView() = default;
    // What is being done now ("Reading sitemap ...", "Waiting ...").
    virtual void status(const std::string& text) { (void)text; }
    // What was found on the way, for a user who asked to hear it: the format each sitemap was
    // read as, and how many entries it had.
    virtual void detail(const std::string& text) { (void)text; }
    // One line per POST as it is recorded ("Submitted: ..." / "Failed: ..."), then the summary.
    virtual void recorded(const std::string& line) = 0;
    // The same POST, part by part; called just before its line.
    virtual void posted(const IndexNowPost& post) { (void)post; }
    // Where the messages are read: their advice names buttons or commands.
    virtual AdviceFor adviceFor() const { return AdviceFor::Window; }
    // Warnings and errors on the way: a sitemap that cannot be read or was cut, entries left out,
    // a wait before trying again, the fallback to another endpoint.
    virtual void notice(const std::string& text) = 0;
    // POSTs done of the POSTs planned so far; the total is 0 until the first POST is planned,
    // and grows as sitemaps are read.
    virtual void progress(int done, int total) = 0;
};

// What to submit, and where.
struct IndexNowJob {
    std::vector<std::string> urls = {};     // page addresses, UTF-8
    std::vector<std::string> sitemaps = {}; // files, or http and https addresses
    std::vector<IndexNowEngine> engines = {};
    std::optional<IndexNowEngine> fallback = std::nullopt; // see indexNowFallback
    IndexNowKeySettings keys = {};
    // Fetch each site's key file before its first POST and send nothing of a site whose file is
    // missing or holds another key (the engines would answer 403).
    bool checkKeys = false;
    // POSTs under way at once (the setting ParallelRequests). Above 1 a POST does not wait for
    // the answer to the one before it, but everything is shown and counted as when they go one
    // at a time.
    int parallelRequests = 1;
};

struct IndexNowSummary {
    bool cancelled = false;
    int posts = 0;           // POSTs planned
    int received = 0;        // answered 200 or 202 (or another 2xx)
    int failed = 0;          // refused, unreachable, or not sent at all
    std::size_t urls = 0;    // distinct URLs to submit
    std::size_t hosts = 0;   // the sites they belong to
    int sitemapErrors = 0;   // sitemaps that could not be read or parsed (nothing of them is sent)
    int sitemapsCut = 0;     // sitemaps cut short (what closed before the cut is sent)
    std::size_t skipped = 0; // entries left out, for any reason
    // URLs not sent because they lie outside the folder of the site's key file.
    std::size_t outsideKeyFolder = 0;

    // Every POST received, every sitemap read whole, and something to send.
    bool allReceived() const {
        return !cancelled && failed == 0 && sitemapErrors == 0 && sitemapsCut == 0 &&
               outsideKeyFolder == 0 && posts > 0;
    }
};

// Submits page addresses, given or read from sitemaps, to IndexNow engines: grouped by site, in
// POSTs of at most 10,000 URLs, to each engine of the job. Each sitemap's URLs go out as soon as
// they fill a POST, and the rest once kMaxWaiting are waiting, so an index of many sitemaps never
// holds them all, and what was sent stays sent when a later sitemap fails. Only absolute http
// and https addresses of at most 2,048 characters are taken, each once, and from a sitemap read
// from an address only those under its own folder; every entry left out is counted by its
// reason, and each reason is told once at the end with the first entry it left out. An endpoint
// that answers 429 is asked again up to three times, after the wait its Retry-After asks for (at
// most ten minutes). The shared endpoint's 5xx, or failure to answer, sends the POST once to the
// job's fallback. An engine that refuses a site's key (403) would refuse every POST of it: the
// site's later POSTs to that engine are failed without being sent.
//
// One long operation on the caller's thread: downloads, POSTs and waits let the host's message
// point run, and cancel() from there ends whichever is under way at once.
class IndexNowSubmitter {
public:
    static constexpr int kMaxRetries = 3;
    static constexpr std::chrono::seconds kMaxWait{600};
    // The wait when a 429 names none.
    static constexpr std::chrono::seconds kDefaultWait{60};
    // Sitemaps an index may list (the protocol's limit), and so the most a job reads.
    static constexpr std::size_t kMaxSitemaps = 50000;
    // Distinct URLs one job submits; the rest are left out with a warning.
    static constexpr std::size_t kMaxUrls = 1000000;
    // URLs held before the partly filled POSTs go out.
    static constexpr std::size_t kMaxWaiting = 50000;

    IndexNowSubmitter(Host& host, IndexNowView& view);
    ~IndexNowSubmitter();

    void setProxy(const std::string& server, int port);

    IndexNowSummary run(const IndexNowJob& job);
    void cancel();
    bool running() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The wait a Retry-After value asks for: seconds, or an HTTP date; kDefaultWait when it says
// nothing usable, and never more than kMaxWait.
std::chrono::seconds retryAfterWait(const std::string& value,
                                    std::chrono::system_clock::time_point now);

} // namespace torvane
