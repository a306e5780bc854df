/*
 * Runs whole rank checks against a local HTTP server and compares what was asked, what was found
 * and what the result view shows. A test queues answers per path, ticks engines in the view and
 * calls run, which hands the current settings to the check before starting it. The check then
 * reads each engine's definition from the temporary directory, fetches page after page and adds up
 * the results until the site, the depth or the end of the list is reached. Derived fixtures add a
 * request count kept in a history file with a movable clock, and a second transport for asking
 * engines side by side. Sinks, the ledger and the parallel transport must be set before run.
 */
#include "history/RankHistorySink.h"
#include "net/HttpTransport.h"
#include "net/ParallelHttp.h"
#include "ranking/RankCheck.h"
#include "ranking/RankDefinition.h"
#include "ranking/RankTestSupport.h"
#include "ranking/ResultLinks.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace torvane {
namespace {

using Kind = EngineRankResult::Kind;

// Today's engines on one loopback server: each path answers from its own queue, then with an
// empty result list.
class DefinedRankCheckTest : public ::testing::Test {
protected:
    // The definitions are written with the local server as their address, so no request leaves the
    // machine. Settings are only filled in here; run passes them on, which lets a test change a
    // key or a limit first.
    void SetUp() override {
        for (const char* name : {"SearXNG", "Brave", "SerpApi"})
            test::writeShippedDefinition(base, name, server.url(""));
        settings.searxngInstance = server.url("/searx/");
        settings.braveSearchKey = "brave-key";
        settings.serpApiKey = "serp-key";
        // The handler keeps its own std::string copy of the path, because the loop variable is
        // gone by the time a request arrives.
        for (const char* path : {"/searx/search", "/res/v1/web/search", "/search.json", "/scan"})
            server.answer(path, [this, path = std::string(path)](const test::RecordedRequest&) {
                // Requests are answered while the test's own thread is inside the check, so the
                // queues are touched only under the mutex.
                std::lock_guard lock(mutex);
                auto& queued = answers[path];
                if (queued.empty())
                    return test::page("{}");
                // The answer is moved out before pop_front destroys the element it came from.
                test::TestAnswer answer = std::move(queued.front());
                queued.pop_front();
                return answer;
            });
        view.result.site = test::kRankedSite;
        view.result.keywords = "red shoes";
        view.result.depth = "100";
    }

    // Answers leave in the order they were queued, so the first one queued for a path is that
    // engine's first page.
    void queue(const std::string& path, test::TestAnswer answer) {
        std::lock_guard lock(mutex);
        answers[path].push_back(std::move(answer));
    }
    // Rows are appended, never replaced, and results come back in this order. A test that runs
    // several checks has to clear or trim the list itself.
    void tick(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            DefinedRankRow row;
            row.name = name;
            row.selected = true;
            view.result.defined.push_back(row);
        }
    }
    // The question mark ends the path, so a longer path with the same beginning is not counted.
    std::vector<test::RecordedRequest> asked(const std::string& path) const {
        std::vector<test::RecordedRequest> out;
        for (const auto& request : server.requests())
            if (request.target.starts_with(path + "?"))
                out.push_back(request);
        return out;
    }
    // at throws when there is no such result, so a check that returned too few fails the test
    // instead of reading past the end.
    const EngineRankResult& result(size_t i = 0) const { return check.results().at(i); }
    // Settings go in anew before each run, so changes made between two runs of one test take
    // effect.
    RankCheck::Ending run() {
        check.setSettings(settings);
        return check.run();
    }

    // The check is built from the directory, host, view and transport, and the transport from the
    // host, so those must be declared ahead of it.
    test::TempDir base;
    test::HttpTestServer server;
    std::mutex mutex;
    std::map<std::string, std::deque<test::TestAnswer>> answers;
    test::ScriptedHost host;
    RankResultView view;
    AppSettings settings;
    HttpTransport http{host};
    RankCheck check{base.path(), host, view, http};
};

TEST_F(DefinedRankCheckTest, CountsTheResultsEachPageReturnedAcrossTheThreeApis) {
    // SearXNG's pages hold what its engines gave: 7, then 12.
    queue("/searx/search", test::jsonPage("/results", "url", 7));
    // The last two arguments are the number of links on the page and the place of the searched
    // site among them: here the third of twelve. Without the last one the site is not on the page.
    queue("/searx/search", test::jsonPage("/results", "url", 12, 3));
    queue("/res/v1/web/search", test::jsonPage("/web/results", "url", 20));
    queue("/res/v1/web/search", test::jsonPage("/web/results", "url", 20, 5));
    queue("/search.json", test::jsonPage("/organic_results", "link", 10));
    queue("/search.json", test::jsonPage("/organic_results", "link", 10));
    queue("/search.json", test::jsonPage("/organic_results", "link", 10, 10));
    tick({"SearXNG", "Brave", "SerpApi"});

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    ASSERT_EQ(check.results().size(), 3u);
    EXPECT_EQ(result(0).kind, Kind::Found);
    // A position is the sum of the results on earlier pages plus the place on the last one: 7 + 3
    // = 10. Brave gives 20 + 5 = 25 and SerpApi 10 + 10 + 10 = 30. Multiplying by a fixed page
    // size would go wrong for SearXNG, whose pages vary.
    EXPECT_EQ(result(0).position, 10);
    EXPECT_EQ(result(1).position, 25);
    EXPECT_EQ(result(2).position, 30);
    EXPECT_EQ(view.result.defined[0].position, 10);
    // The status shows the engine's caption, "Brave Search", while the row was ticked by the name
    // "Brave".
    EXPECT_EQ(view.result.defined[1].status, "Checked Brave Search");

    const auto searx = asked("/searx/search");
    ASSERT_EQ(searx.size(), 2u);
    EXPECT_EQ(searx[1].target, "/searx/search?q=red%20shoes&format=json&pageno=2");
    const auto brave = asked("/res/v1/web/search");
    ASSERT_EQ(brave.size(), 2u);
    EXPECT_EQ(brave[0].target, "/res/v1/web/search?q=red%20shoes&count=20&offset=0");
    // Brave's offset counts pages, so the second page is 1 and not 20.
    EXPECT_EQ(brave[1].target, "/res/v1/web/search?q=red%20shoes&count=20&offset=1");
    EXPECT_EQ(brave[1].header("X-Subscription-Token"), "brave-key");
    EXPECT_EQ(brave[1].header("Accept"), "application/json");
    const auto serp = asked("/search.json");
    ASSERT_EQ(serp.size(), 3u);
    // SerpApi's start counts results instead: two pages of ten come before the third, so it is 20.
    EXPECT_EQ(serp[2].target, "/search.json?engine=google&q=red%20shoes&start=20&api_key=serp-key");
}

TEST_F(DefinedRankCheckTest, NotFoundWithinTheDepthOrWhenTheEngineRunsOut) {
    view.result.depth = "50";
    // The site is result 11 of the third page, 20 + 20 + 11 = 51. The two further pages are queued
    // to show that they are not fetched: three pages already hold 60 results, more than the depth.
    for (int i = 0; i < 5; ++i)
        queue("/res/v1/web/search", test::jsonPage("/web/results", "url", 20, i == 2 ? 11 : 0));
    // SearXNG: one page of 4, then an empty list ends its pages.
    queue("/searx/search", test::jsonPage("/results", "url", 4));
    queue("/searx/search", test::jsonPage("/results", "url", 0));
    tick({"Brave", "SearXNG"});

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    // Result 51 is past the depth of 50.
    EXPECT_EQ(result(0).kind, Kind::NotFound);
    // On a miss, depth tells how many results were looked at: capped at 50 here, and only 4 for
    // SearXNG, which ran out long before the limit.
    EXPECT_EQ(result(0).depth, 50);
    EXPECT_EQ(asked("/res/v1/web/search").size(), 3u);
    EXPECT_EQ(view.result.defined[0].status, "Checked Brave Search: not in the first 50");
    EXPECT_EQ(result(1).kind, Kind::NotFound);
    EXPECT_EQ(result(1).depth, 4);
    EXPECT_EQ(asked("/searx/search").size(), 2u);
}

TEST_F(DefinedRankCheckTest, RefusalsAndBrokenAnswersAreCouldNotCheckWithTheirReason) {
    // Builds an API reply with a given status code, labelled as JSON whatever its body holds.
    const auto status = [](int code, std::string body) {
        test::TestAnswer answer = test::page(std::move(body));
        answer.status = code;
        answer.contentType = "application/json";
        return answer;
    };
    struct Row {
        const char* engine;
        const char* path;
        test::TestAnswer answer;
        std::vector<std::string> reason; // each in the reason
    };
    // Each row pairs one answer with fragments its reason must contain. Where the service explains
    // itself, as with "Invalid token", its words must be passed on beside the status code. The
    // last two rows arrive as successful replies but cannot be read: one is HTML, the other holds
    // an object where the list should be.
    const std::vector<Row> rows = {
        {"Brave",
         "/res/v1/web/search",
         status(401, R"({"error":{"detail":"Invalid token"}})"),
         {"401 Unauthorized", "subscription token is missing or wrong", "BraveSearchKey",
          "Invalid token"}},
        {"Brave", "/res/v1/web/search", status(422, "{}"), {"422", "parameters"}},
        {"Brave", "/res/v1/web/search", status(429, "{}"), {"429", "quota"}},
        {"SerpApi",
         "/search.json",
         status(429, R"({"error":"Your account has run out of searches."})"),
         {"429", "run out of searches"}},
        {"SerpApi", "/search.json", status(403, "{}"), {"403 Forbidden", "SerpApiKey"}},
        {"SearXNG", "/searx/search", status(403, "Forbidden"), {"403", "settings.yml", "json"}},
        {"SearXNG", "/searx/search", test::page("<html>not json</html>"), {"not JSON"}},
        {"Brave",
         "/res/v1/web/search",
         test::page(R"({"web":{"results":{"url":"x"}}})"),
         {"/web/results is not a list"}},
    };
    // The fixture is reused for all rows. Clearing the ticked engines leaves one result per run,
    // and each run takes the answer queued for it, so rows do not affect one another.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.engine) + " " + row.reason.front());
        view.result.defined.clear();
        queue(row.path, row.answer);
        tick({row.engine});
        // A failing engine does not fail the check: the run still completes and the trouble is
        // told in that engine's result.
        EXPECT_EQ(run(), RankCheck::Ending::Completed);
        ASSERT_EQ(check.results().size(), 1u);
        EXPECT_EQ(result().kind, Kind::CouldNotCheck);
        // Position 0 goes with an engine that gave no ranking; real positions start at 1.
        EXPECT_EQ(result().position, 0);
        for (const std::string& part : row.reason)
            EXPECT_NE(result().reason.find(part), std::string::npos) << result().reason;
        EXPECT_NE(view.result.defined[0].status.find("could not check"), std::string::npos);
    }
}

TEST_F(DefinedRankCheckTest, AMissingKeySendsNothingAndTheNextEngineIsStillAsked) {
    settings.braveSearchKey.clear();
    queue("/search.json", test::jsonPage("/organic_results", "link", 10, 2));
    tick({"Brave", "SerpApi"});

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    // The missing key is noticed before any request, so the server has seen nothing on Brave's
    // path.
    EXPECT_TRUE(asked("/res/v1/web/search").empty());
    EXPECT_EQ(result(0).kind, Kind::CouldNotCheck);
    EXPECT_NE(result(0).reason.find("BraveSearchKey is empty"), std::string::npos);
    // The reason also names the command that sets the key, so the user can act on it.
    EXPECT_NE(result(0).reason.find("torvane settings BraveSearchKey"), std::string::npos);
    EXPECT_EQ(result(1).kind, Kind::Found);
    EXPECT_EQ(result(1).position, 2);
}

// The daily limits count in the rank history's database, per engine and UTC day.
class DailyLimitTest : public DefinedRankCheckTest {
protected:
    // Times are built from a calendar day in UTC, the same day the limits are counted by, so the
    // machine's time zone has no effect.
    std::chrono::system_clock::time_point day(int d, int hour = 12) const {
        return std::chrono::sys_days(std::chrono::year{2026} / 12 / d) + std::chrono::hours(hour);
    }
    // Opens the history file anew each time and so reads what was really stored, not what the sink
    // remembers.
    int requestsOn(const char* engine, const char* date) {
        return RankHistory(historyFile).requestsOn(engine, date);
    }

    // The sink takes the file path and a clock that reads now through this, so both are declared
    // before it. Assigning to now moves the clock for later runs.
    std::filesystem::path historyFile = base.path() / RankHistory::kFile;
    std::chrono::system_clock::time_point now = day(17);
    RankHistorySink history{historyFile, [this] { return now; }};
};

TEST_F(DailyLimitTest, AnEngineStopsBeforeARequestWouldPassItsLimitAndTheOthersGoOn) {
    // The engine name is given in capitals on purpose: the limit must still apply to "Brave".
    setRankDailyLimit(settings, "BRAVE", "3");
    setRankDailyLimit(settings, "SearXNG", "0"); // no limit
    // An earlier check today sent Brave one request.
    RankHistory(historyFile).countRequest("Brave", "2026-12-17");
    // Five pages with the site first on the fifth. The first run takes two, leaving three for the
    // run on the next day.
    for (int i = 0; i < 5; ++i)
        queue("/res/v1/web/search", test::jsonPage("/web/results", "url", 20, i == 4 ? 1 : 0));
    queue("/searx/search", test::jsonPage("/results", "url", 10));
    queue("/searx/search", test::jsonPage("/results", "url", 10, 4));
    tick({"Brave", "SearXNG"});
    // One object serves as both result sink and request count, so results and counts land in the
    // same file.
    check.setResultSink(&history);
    check.setRequestLedger(&history);

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    // Two more pages made three today; the third page was never asked.
    EXPECT_EQ(asked("/res/v1/web/search").size(), 2u);
    EXPECT_EQ(result(0).kind, Kind::CouldNotCheck);
    // The whole text is compared because it must tell the limit, the setting's name, the count so
    // far and both ways out.
    EXPECT_EQ(result(0).reason,
              "the daily limit of 3 requests (RankDailyLimit.Brave) is reached: 3 sent today "
              "(UTC); raise it with torvane settings RankDailyLimit.Brave N, or check again "
              "tomorrow");
    EXPECT_EQ(view.result.defined[0].status, "Brave Search: could not check - " + result(0).reason);
    EXPECT_EQ(result(1).kind, Kind::Found);
    // The second page adds its fourth place to the ten results before it: 10 + 4 = 14.
    EXPECT_EQ(result(1).position, 14);
    EXPECT_EQ(requestsOn("Brave", "2026-12-17"), 3);
    // Requests are counted even for an engine without a limit, and the name is looked up
    // regardless of case.
    EXPECT_EQ(requestsOn("searxng", "2026-12-17"), 2);
    EXPECT_FALSE(history.error());

    // Later the same UTC day nothing goes out; the next day counts afresh.
    now = day(17, 23);
    // Drops SearXNG, the last row, so the later runs concern Brave alone.
    view.result.defined.pop_back();
    EXPECT_EQ(run(), RankCheck::Ending::Completed);
    EXPECT_EQ(asked("/res/v1/web/search").size(), 2u);
    EXPECT_EQ(result(0).kind, Kind::CouldNotCheck);
    // Midnight UTC already belongs to the new day, so the count starts at zero and three requests
    // are allowed again.
    now = day(18, 0);
    EXPECT_EQ(run(), RankCheck::Ending::Completed);
    EXPECT_EQ(result(0).kind, Kind::Found);
    // The three remaining pages are read from the start of a new check: 20 + 20 + 1 = 41. That
    // uses exactly the three requests allowed, so a request that reaches the limit is still sent.
    EXPECT_EQ(result(0).position, 41);
    EXPECT_EQ(requestsOn("Brave", "2026-12-18"), 3);
    // Two results from the first run and one from each of the others. The engine stopped by its
    // limit is recorded too.
    EXPECT_EQ(RankHistory(historyFile).rows().size(), 4u);
}

TEST_F(DailyLimitTest, WithoutItsCountAnEngineWithALimitIsNotAsked) {
    // A damaged database: its rows are kept, and nothing can be counted in it.
    base.write(RankHistory::kFile, std::string(4096, 'x'));
    setRankDailyLimit(settings, "Brave", "100");
    // The setter stores the word as it is; the check has to reject it when it reads the limit.
    setRankDailyLimit(settings, "SerpApi", "lots");
    queue("/searx/search", test::jsonPage("/results", "url", 10, 2));
    tick({"Brave", "SearXNG", "SerpApi"});
    check.setResultSink(&history);
    check.setRequestLedger(&history);

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    EXPECT_TRUE(asked("/res/v1/web/search").empty());
    // A limit that cannot be counted blocks the engine, since sending anyway could exceed it
    // unnoticed.
    EXPECT_EQ(result(0).kind, Kind::CouldNotCheck);
    EXPECT_NE(result(0).reason.find("the daily limit of 100 requests (RankDailyLimit.Brave) "
                                    "cannot be kept, so nothing was sent: The rank history"),
              std::string::npos)
        << result(0).reason;
    EXPECT_NE(result(0).reason.find("is damaged"), std::string::npos);
    // No limit: asked all the same, uncounted; the sink keeps the error for its owner to say.
    EXPECT_EQ(result(1).kind, Kind::Found);
    // Stops the test when there is no error, because the next line dereferences it.
    ASSERT_TRUE(history.error());
    EXPECT_NE(history.error()->find("is damaged"), std::string::npos);
    // A limit that is no number guards nothing: the engine is not asked.
    EXPECT_TRUE(asked("/search.json").empty());
    EXPECT_EQ(result(2).kind, Kind::CouldNotCheck);
    EXPECT_NE(result(2).reason.find("RankDailyLimit.SerpApi holds 'lots'"), std::string::npos);

    // With no count at all (a caller that hands none), the same.
    check.setRequestLedger(nullptr);
    // Keeps only Brave, the engine with a usable limit. The reason now speaks of a count that was
    // never given, not of a damaged file.
    view.result.defined.resize(1);
    EXPECT_EQ(run(), RankCheck::Ending::Completed);
    EXPECT_NE(result(0).reason.find("cannot be kept: there is no request count"),
              std::string::npos);
    EXPECT_TRUE(asked("/res/v1/web/search").empty());
}

// The defined engines asked side by side (ParallelRequests above 1) tell the same results, in the
// same order, as one after another.
class ParallelDefinedTest : public DefinedRankCheckTest {
protected:
    // Every engine's answers for one check: found on a later page, not found when its pages run
    // out, a refusal, a missing key, a broken answer, and a slow first page that keeps Brave
    // waiting while the others go on.
    void queueMixedAnswers() {
        test::TestAnswer slow = test::jsonPage("/web/results", "url", 20);
        // The body is cut after five bytes, and the two parts joined are the same JSON. Both
        // substr calls copy from the old piece before the assignment replaces it.
        slow.pieces = {slow.pieces.front().substr(0, 5), slow.pieces.front().substr(5)};
        // The pause must be long enough for the other engines' requests to arrive before Brave's
        // second page is asked for.
        slow.pieceDelay = std::chrono::milliseconds(300);
        queue("/res/v1/web/search", slow);
        queue("/res/v1/web/search", test::jsonPage("/web/results", "url", 20, 5));
        queue("/searx/search", test::jsonPage("/results", "url", 7));
        queue("/searx/search", test::jsonPage("/results", "url", 0));
        // SerpApi fails only on its second page, so the ten results of the first must not turn the
        // refusal into "not found".
        test::TestAnswer refused =
            test::page(R"({"error":"Your account has run out of searches."})");
        refused.status = 429;
        queue("/search.json", test::jsonPage("/organic_results", "link", 10));
        queue("/search.json", refused);
        queue("/scan", test::page("<html>no results</html>"));
    }
    void tickAll() {
        view.result.defined.clear();
        tick({"Brave", "Broken", "Old Style", "SearXNG", "SerpApi"});
    }

    // A copy of what the sink was told about one engine. The defaulted comparison covers every
    // field, so two runs can be compared as whole lists.
    struct Told {
        std::string engine;
        Kind kind;
        int position;
        int depth;
        std::string reason;
        bool operator==(const Told&) const = default;
    };
    // Keeps the results in the order they are reported, which is what the tests compare. The two
    // text arguments are not needed and stay unnamed.
    struct Recorder : RankResultSink {
        std::vector<Told> told;
        void engineFinished(std::string_view, std::string_view,
                            const EngineRankResult& result) override {
            told.push_back(
                {result.engine, result.kind, result.position, result.depth, result.reason});
        }
    };

    ParallelHttp parallel{host};
};

TEST_F(ParallelDefinedTest, SameResultsInTheSameOrderAsOneAfterAnother) {
    // The address has no placeholder for a start or a page number, and one request is all this
    // engine gets. The zero delay keeps the test from waiting.
    base.write("data/rank/Old Style.tvx",
               "[Rank]\r\nAddress=" + server.url("/scan") +
                   "?q={phrase}\r\nPageDelay=0\r\nMarker=<B>\r\nTerminator=</A>\r\n");
    // Without an address there is nothing to ask, so this engine must end as could not check
    // without a request.
    base.write("data/rank/Broken.tvx", "[Rank]\r\nCaption=Broken\r\n");
    check.setParallelHttp(&parallel);

    std::vector<std::vector<Told>> told;
    std::vector<std::vector<DefinedRankRow>> rows;
    // The parallel transport is set for both passes; the setting alone decides between one at a
    // time and four at once.
    for (const char* atOnce : {"1", "4"}) {
        SCOPED_TRACE(atOnce);
        settings.parallelRequests = atOnce;
        // Each pass uses up all seven queued answers, so they are queued again for the next.
        queueMixedAnswers();
        tickAll();
        // The server keeps the requests of both passes; this marks where the current one begins.
        const size_t before = server.requests().size();
        Recorder recorder;
        check.setResultSink(&recorder);
        EXPECT_EQ(run(), RankCheck::Ending::Completed);
        told.push_back(recorder.told);
        rows.push_back(view.result.defined);
        EXPECT_EQ(check.results().size(), 5u);
        // Two requests each for Brave, SearXNG and SerpApi, one for Old Style and none for Broken.
        // Asking side by side must not send more.
        EXPECT_EQ(server.requests().size() - before, 7u);
        // While Brave's slow first page was awaited the others were asked only side by side.
        const std::vector<test::RecordedRequest> all = server.requests();
        // The round brackets matter: they copy the range of requests, while braces would make a
        // vector holding the two iterators.
        const std::vector later(all.begin() + static_cast<long>(before), all.end());
        const auto firstBrave = std::find_if(later.begin(), later.end(), [](const auto& r) {
            return r.target.starts_with("/res/");
        });
        // The search starts behind the first Brave request, which must therefore exist; Brave is
        // ticked in both passes.
        const auto secondBrave = std::find_if(firstBrave + 1, later.end(), [](const auto& r) {
            return r.target.starts_with("/res/");
        });
        const auto serpApi = std::find_if(later.begin(), later.end(), [](const auto& r) {
            return r.target.starts_with("/search.json");
        });
        // One at a time, Brave fetches both pages before SerpApi is reached. With four at once,
        // SerpApi's first request arrives while Brave's slow page is still coming.
        EXPECT_EQ(serpApi < secondBrave, std::string(atOnce) == "4");
    }
    EXPECT_EQ(told[0], told[1]);
    EXPECT_EQ(rows[0], rows[1]);
    ASSERT_EQ(told[1].size(), 5u);
    // Found on the second page at 20 + 5 = 25; depth here is the 100 results asked for.
    EXPECT_EQ(told[1][0], (Told{"Brave", Kind::Found, 25, 100, ""}));
    EXPECT_EQ(told[1][1].kind, Kind::CouldNotCheck);
    EXPECT_EQ(told[1][2], (Told{"Old Style", Kind::NotFound, 0, 0, ""}));
    // Seven results were seen before the empty page, so depth is 7. Old Style shows 0 because its
    // page held no result to count.
    EXPECT_EQ(told[1][3], (Told{"SearXNG", Kind::NotFound, 0, 7, ""}));
    EXPECT_EQ(told[1][4].kind, Kind::CouldNotCheck);
    EXPECT_NE(told[1][4].reason.find("run out of searches"), std::string::npos);
}

TEST_F(ParallelDefinedTest, AbandonGivesUpEveryRequestInFlightAtOnce) {
    // Eight is more than the three engines ticked, so all of them are waiting at the same time.
    settings.parallelRequests = "8";
    check.setParallelHttp(&parallel);
    test::TestAnswer slow = test::page("{\"results\": []}");
    // The first piece goes out at once and the rest ten seconds later, which holds every request
    // open in the middle of its answer.
    slow.pieces = {"{", "\"results\": []}"};
    slow.pieceDelay = std::chrono::seconds(10);
    for (const char* path : {"/searx/search", "/res/v1/web/search", "/search.json"})
        queue(path, slow);
    tick({"Brave", "SearXNG", "SerpApi"});
    Recorder recorder;
    check.setResultSink(&recorder);
    // The host calls this while the check waits. Abandoning only once the server has seen three
    // requests makes sure that all of them are in flight.
    host.onProcessEvents = [&] {
        if (server.requests().size() == 3)
            check.abandon();
    };

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(), RankCheck::Ending::Abandoned);
    // Well before any slow answer could have come.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // Every engine is still reported, in the order ticked, though none finished.
    ASSERT_EQ(recorder.told.size(), 3u);
    const char* names[] = {"Brave", "SearXNG", "SerpApi"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.told[i],
                  (Told{names[i], Kind::NotChecked, 0, 0, "the check was abandoned"}));
        // The rows must not be left showing work in progress after the check has ended.
        EXPECT_FALSE(view.result.defined[i].busy);
        EXPECT_NE(view.result.defined[i].status.find("check abandoned"), std::string::npos);
    }
    // Requests given up must also be gone from the transport, not merely ignored by the check.
    EXPECT_EQ(parallel.inFlight(), 0u);
    EXPECT_FALSE(check.running());
}

TEST_F(DefinedRankCheckTest, AResultPageIsScannedByMarkerAndTerminator) {
    // A definition for a page of HTML instead of an API. FirstResult=1 with PageSize=5 makes the
    // pages start at 1, 6, 11 and so on.
    base.write("data/rank/Old Style.tvx",
               "[Rank]\r\nCaption=Old Style\r\nAddress=" + server.url("/scan") +
                   "?q={phrase}&first={start}&n={count}\r\n"
                   "PageSize=5\r\nFirstResult=1\r\nPageDelay=0\r\n"
                   "Marker=% </B>\r\nTerminator=</A>\r\n");
    const auto scanPage = [](int count, int siteAt) {
        std::string html = "<html>";
        for (int i = 1; i <= count; ++i)
            html += "<B>9" + std::to_string(i) + "% </B><A HREF=\"" +
                    (i == siteAt ? std::string("https://WWW.Torvane-Ranked.example/")
                                 : "http://other" + std::to_string(i) + ".example/") +
                    "\">Result</A>\r\n";
        return test::page(html + "</html>");
    };
    queue("/scan", scanPage(5, 0));
    queue("/scan", scanPage(5, 4));
    view.result.site = "http://torvane-ranked.example/";
    tick({"Old Style"});

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    EXPECT_EQ(result().kind, Kind::Found);
    // Five results on the first page and the fourth on the second: 5 + 4 = 9.
    EXPECT_EQ(result().position, 9);
    EXPECT_EQ(asked("/scan").at(1).target, "/scan?q=red%20shoes&first=6&n=5");
    EXPECT_EQ(view.result.defined[0].status, "Checked Old Style");
}

TEST(ResultLinks, TheSiteMatchesAtTheStartOfHostAndPathAfterNormalising) {
    struct Row {
        const char* link;
        const char* site;
        bool matches;
    };
    const Row rows[] = {
        {"https://Example.COM/", "example.com", true},
        {"http://www.example.com/shop/", "example.com/shop", true},
        {"https://www.example.com/", "www.example.com", true},
        {"https://example.com/", "www.example.com", false}, // "www." given: it counts
        {"https://example.com/shopping", "example.com/shop", false},
        {"https://example.com.evil.net/", "example.com", false},
        {"https://example.community/", "example.com", false},
        {"https://other.net/?u=example.com", "example.com", false},
        {"https://example.com/Shop", "example.com/shop", false}, // paths keep their case
        {"https://example.com:8080/a", "example.com", true},
        {"https://example.com/a", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(linkIsSite(row.link, row.site), row.matches) << row.link << " / " << row.site;
}

} // namespace
} // namespace torvane
