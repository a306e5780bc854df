#pragma once

#include "ranking/RankDefinition.h"
#include "ranking/RankOutcome.h"
#include "ranking/RankQueries.h"
#include "ranking/RankRequestLedger.h"
#include "ranking/RankView.h"
#include "settings/AppSettings.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class Host;
class HttpTransport;
class ParallelHttp;
struct HttpResult;
struct SubmissionRequest;

// The rank check ("Rank Site"): asks each ticked engine, in the fixed order, for the phrase page
// by page up to the depth, and finds the site among the result links of each page.
//
// It fetches through the transport its caller gives it (the window's second HTTP client), which
// it has to itself while it runs: it reads each answer's pieces into its page buffer and caps a
// page at kPageLimit. Before every request it lets the host process pending user actions; those
// run nested inside the check, and `abandon` (the window closing, Ctrl-C) ends it at once.
class RankCheck {
public:
    enum class Ending {
        Completed, // every ticked engine was asked
        Failed,    // a failure ended the check
        Abandoned, // abandon() ended it
    };

    static constexpr std::size_t kPageLimit = 20u * 1024 * 1024;
    static constexpr const char* kTryLater = "Unable to rank - Try Later";
    static constexpr const char* kSeeAltaVista = "No Match - See Alta Vista";
    // Depth when the depth text is not a whole number, and the deepest a check looks.
    static constexpr int kDefaultDepth = 100;
    static constexpr int kMaxDepth = 500;

    RankCheck(std::filesystem::path baseDir, Host& host, RankView& view, HttpTransport& http);
    ~RankCheck();
    RankCheck(const RankCheck&) = delete;
    RankCheck& operator=(const RankCheck&) = delete;

    // rankbtnClick's work. Returns when the check has ended.
    Ending run();
    // Ends the check in progress: the request under way is given up and no further page is
    // fetched. Does nothing between checks.
    void abandon();
    bool running() const { return running_; }

    // The depth a text asks for: a whole decimal number, at most kMaxDepth (however many digits
    // it has); kDefaultDepth for anything else. There is no lower limit.
    static int depthFrom(std::string_view text);

    // The page text as the scan reads it: the received pieces joined with CR LF.
    const std::string& page() const { return page_; }

    // Told of each engine's result as the check finishes with it (null: no one). The sink must
    // outlive the checks it is told of.
    void setResultSink(RankResultSink* sink) { sink_ = sink; }
    // What the last check came to for each engine whose box was ticked, in the order asked;
    // those it never reached are not checked.
    const std::vector<EngineRankResult>& results() const { return results_; }

    // The settings the defined engines' addresses and headers name (keys, instance addresses),
    // and their daily limits.
    void setSettings(const AppSettings& settings) { settings_ = settings; }
    // Where each request to a defined engine is counted against its daily limit (null: nowhere,
    // and then an engine with a limit is not asked). It must outlive the checks.
    void setRequestLedger(RankRequestLedger* ledger) { ledger_ = ledger; }
    // Where the defined engines are asked side by side when the settings allow more than one
    // request at once (ParallelRequests); null, or a limit of 1, asks them one after another
    // through the transport. Each engine's pages stay one after another, with its delay between
    // them, and the results are told in the engines' order all the same. It must outlive the
    // checks.
    void setParallelHttp(ParallelHttp* parallel) { parallel_ = parallel; }

private:
    enum class Next { NextEngine, EndCheck, Abandoned };

    Next checkEngine(RankEngineId engine, int depth, const std::string& site,
                     const SearchHosts& hosts);
    // Fetches one page into the page buffer; the error text when the request failed.
    std::optional<std::string> fetch(RankEngineId engine, int n, bool firstPage,
                                     const SearchHosts& hosts);
    Next failed(RankEngineId engine, const std::string& error);
    // The engines of data/rank that the view lists, after the eight; each one's failure is its
    // own, and the check goes on with the next.
    Next checkDefined(size_t index, int depth);
    // All the ticked defined engines, up to `atOnce` of them at a time.
    Next checkDefinedAtOnce(int depth, size_t atOnce);
    // A defined engine's check as it goes: the steps both ways of asking share.
    struct DefinedJob {
        size_t index = 0;
        std::string name;
        std::string caption;
        RankDefinition definition;
        int depth = 0;
        int limit = 0;   // the daily limit; 0 for none
        int counted = 0; // results returned by the pages asked so far
        int pageIndex = 0;
        std::string page; // the answer under way, its pieces joined as they came
        std::optional<EngineRankResult> done; // what it came to, once the view shows it
    };
    // Reads the engine's definition and what its settings say; done at once when it cannot be
    // asked.
    void beginDefined(DefinedJob& job, size_t index, int depth);
    // Shows the page about to be asked, lets the host run, counts the request against the daily
    // limit: the request, or nothing when the check was abandoned or the engine is done.
    std::optional<SubmissionRequest> nextDefinedPage(DefinedJob& job);
    // Reads the answer to the page asked; done when the site was found or no page is left.
    void definedAnswer(DefinedJob& job, const HttpResult& result);
    void couldNotDefined(DefinedJob& job, const std::string& reason);
    void finishDefined(DefinedJob& job, EngineRankResult::Kind kind, int position, int depth);
    void recordDefined(const EngineRankResult& result);
    // Counts the next request to a defined engine against its daily limit (0: none); why it
    // must not be sent, if it must not.
    std::optional<std::string> takeRequest(const std::string& name, int limit);
    // Waits between two pages of a defined engine, letting the host run; false when abandoned.
    bool pause(int milliseconds);
    void receive(std::string_view piece);
    void finished(RankEngineId engine, EngineRankResult::Kind kind, int position, int depth,
                  std::string reason = {});
    // Every ticked engine from `from` on (the eight's places first, then the defined engines'
    // after them) is not checked.
    void notReached(size_t from, const std::string& reason);

    std::filesystem::path baseDir_;
    Host& host_;
    RankView& view_;
    HttpTransport& http_;
    std::string page_;
    bool firstPiece_ = true;
    bool rawPieces_ = false; // a defined engine's answer: the pieces joined as they came
    AppSettings settings_;
    bool running_ = false;
    bool abandoned_ = false;
    RankResultSink* sink_ = nullptr;
    RankRequestLedger* ledger_ = nullptr;
    ParallelHttp* parallel_ = nullptr;
    std::vector<EngineRankResult> results_;
    std::string site_;
    std::string phrase_;
};

} // namespace torvane
