#pragma once

// The inside of IndexNowSubmitter, shared by its one-at-a-time run (IndexNowSubmitter.cpp) and
// its run of several POSTs at once (IndexNowParallel.cpp). Internal to src/indexnow.

#include "indexnow/IndexNowSubmitter.h"
#include "indexnow/SitemapSource.h"
#include "indexnow/UrlGroups.h"
#include "net/HttpTransport.h"
#include "net/ParallelHttp.h"

#include <chrono>
#include <deque>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace torvane {

class IndexNowSubmitter::Impl {
public:
    using Clock = std::chrono::steady_clock;

    Impl(Host& host, IndexNowView& view)
        : host_(host), view_(view), transport_(host), parallel_(host) {}

    IndexNowSummary run(const IndexNowJob& job);

    void cancel() {
        cancelled_ = true;
        transport_.abandon();
        parallel_.abandonAll();
    }

    void setProxy(const std::string& server, int port) {
        transport_.setProxy(server, port);
        parallel_.setProxy(server, port);
    }
    bool running() const { return running_; }

private:
    // What the one-at-a-time run does at one point of sending what a flush hands out: show a
    // notice, a detail or the progress, or record a POST. A run of several POSTs at once plans a
    // flush as these steps in that order, sends the POSTs several at a time, and shows each step
    // once those before it are shown, so that the view hears exactly what it hears of the
    // one-at-a-time run with the same answers.
    struct Step {
        enum class Kind { Notice, Detail, Progress, Post };
        enum class State { Planned, Sending, Resting, Done };
        Kind kind = Kind::Post;
        std::string text; // a notice or a detail; a POST's refusal (nothing is sent)
        int planned = 0;  // the POSTs planned at this point of the one-at-a-time run

        // A POST.
        const IndexNowEngine* engine = nullptr;
        IndexNowTarget target;
        std::span<const std::string> urls;
        State state = State::Planned;
        const IndexNowEngine* answering = nullptr; // the engine or the fallback
        SubmissionRequest request;                 // while it is under way
        int retry = 1;
        ParallelHttp::Ticket ticket = 0;
        Clock::time_point resume;         // when Resting: when to try again after a 429
        std::vector<std::string> notices; // its 429s and its fallback, shown before its line
        HttpResult result;
    };

    void readSource(const IndexNowJob& job, const std::string& source, bool inIndex);
    void readIndex(const IndexNowJob& job, const Sitemap& index);
    void take(std::string url, std::string_view scope);
    void flush(const IndexNowJob& job, bool everything);
    void submitGroup(const IndexNowJob& job, UrlGroups::Group& group, std::size_t count);
    std::string keyFileProblem(const IndexNowJob& job, const WebAddress& site);
    std::span<const std::string> withinKeyFolder(const UrlGroups::Group& group,
                                                 std::span<const std::string> urls,
                                                 const IndexNowTarget& target);
    void submitChunk(const IndexNowJob& job, const IndexNowEngine& engine,
                     const IndexNowTarget& target, std::span<const std::string> urls);
    HttpResult sendWithRetries(const IndexNowEngine& engine, const SubmissionRequest& request);
    bool wait(std::chrono::seconds duration);
    void recordAnswer(const IndexNowEngine& answering, const IndexNowTarget& target,
                      std::size_t urls, const HttpResult& result, int planned);
    void recordRefused(const IndexNowEngine& engine, const IndexNowTarget& target, std::size_t urls,
                       const std::string& refusal, int planned);
    void recordOne(bool received, const std::string& line, int planned);
    void nothingToSubmit(const IndexNowJob& job);

    // A notice, a detail or the progress: to the view, or to the steps being planned.
    void tell(Step::Kind kind, std::string text);
    static std::string sendingStatus(const IndexNowEngine& engine, const IndexNowTarget& target,
                                     std::size_t urls);
    // The 429's wait, told; the fallback's turn, told.
    std::string retryNotice(const IndexNowEngine& engine, std::chrono::seconds delay, int retry);
    std::string fallbackNotice(const IndexNowEngine& engine, const IndexNowTarget& target,
                               std::size_t urls, const HttpResult& result,
                               const IndexNowEngine& fallback);
    bool fallsBack(const IndexNowJob& job, const IndexNowEngine& engine,
                   const HttpResult& result) const;
    // An endpoint that refused a site's key (403) refuses every POST of that site: the rest of
    // them are not sent to it. Why a POST is not sent for that reason, or empty.
    std::string refusedBefore(const IndexNowEngine& engine, const std::string& host) const;
    void noteRefusal(const IndexNowEngine& engine, const IndexNowTarget& target,
                     const HttpResult& result);

    // Several POSTs at once (IndexNowParallel.cpp).
    void runSteps(const IndexNowJob& job, std::vector<Step>& steps, std::size_t limit);
    void begin(Step& step, const IndexNowJob& job);
    void advance(std::vector<Step>& steps, std::size_t at, const IndexNowJob& job);
    void show(Step& step);

    Host& host_;
    IndexNowView& view_;
    HttpTransport transport_;
    ParallelHttp parallel_;
    bool cancelled_ = false;
    bool running_ = false;
    UrlGroups groups_;
    SkipTally skipped_;
    std::unordered_set<std::string> sitemapsRead_;
    // Each site's key file check (--check-keys): empty when it holds the key, else why not.
    std::unordered_map<std::string, std::string> keyChecks_;
    // Engine and host of each 403, and what the POSTs after it say instead of being sent.
    std::unordered_map<std::string, std::string> refusedKeys_;
    bool urlLimitTold_ = false;
    bool sitemapLimitTold_ = false;
    IndexNowSummary summary_;
    int done_ = 0;
    std::vector<Step>* planning_ = nullptr; // while a flush is planned for several at once
    // The URLs of a flush's POSTs that are a part of a group's (those within a key's folder).
    std::deque<std::vector<std::string>> kept_;
};

} // namespace torvane
