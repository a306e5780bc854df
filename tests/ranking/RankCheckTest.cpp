/*
 * Runs whole rank checks against a loopback server that plays the eight engines, so that queries,
 * captions, positions and endings are all tested over real HTTP. A test ticks engines and sets
 * site, phrase and depth in the view's result, queues answers per engine, then calls run(). The
 * check reads its input from that same result and writes positions, captions and even the phrase
 * back into it. Engines with no queued answer send 50 results without the site. Queues, ticks and
 * recorded requests outlive a run, so tests that run twice reset what they depend on.
 */
#include "ranking/RankCheck.h"

#include "net/HttpTransport.h"
#include "ranking/RankTestSupport.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace torvane {
namespace {

using test::page;
using test::resultPage;
using test::status;
using Id = RankEngineId;
using namespace std::chrono_literals;

// The Ranking tab in memory, keeping every caption each engine showed.
class RecordingView : public RankResultView {
public:
    // Captions are kept in the order shown, so a test can tell the progress captions from the last
    // one. An engine that never changed its status has no entry.
    std::map<Id, std::vector<std::string>> captions;

protected:
    void statusChanged(Id engine, const std::string& caption) override {
        captions[engine].push_back(caption);
    }
};

// The members are built in the order declared and later ones hold on to earlier ones: the engines
// need the server, the transport needs the host, and the check needs the folder, host, view and
// transport. Reordering them would hand out objects not yet constructed.
class RankCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        engines.writeHosts(base);
        view.result.site = test::kRankedSite;
        view.result.keywords = "red shoes";
        // The depth is text, as typed. 150 makes three pages for an engine with 50 results a page,
        // six for InfoSeek with 25, and fifteen for Alta Vista with 10.
        view.result.depth = "150";
    }

    // Only adds ticks. A test that runs several checks with different engines has to replace
    // view.result first, or the earlier ticks still count.
    void tick(std::initializer_list<Id> ids) {
        for (const Id id : ids)
            view.result.engine(id).selected = true;
    }
    void tickAll() {
        for (RankEngine& engine : view.result.engines)
            engine.selected = true;
    }
    // The page index counts from 0 and the ordinal from 1, so the expected position is pageIndex *
    // page size + ordinal. Page 2, ordinal 3 on Yahoo gives 2 * 50 + 3 = 103.
    void siteOn(Id engine, int pageIndex, int ordinal) {
        engines.siteOn(engine, pageIndex, ordinal);
    }
    const RankEngine& row(Id id) const { return view.result.engine(id); }

    RankCheck::Ending run() { return check.run(); }

    test::TempDir base;
    test::HttpTestServer server;
    test::RankEngines engines{server};
    test::ScriptedHost host;
    RecordingView view;
    HttpTransport http{host};
    RankCheck check{base.path(), host, view, http};
};

TEST_F(RankCheckTest, FindsTheSiteOnLaterPagesOfEveryEngine) {
    tickAll();
    // The places differ in page and ordinal so that a mistake in either shows: InfoSeek is the
    // first result of a later page (25 + 1 = 26), WebCrawler the very last one within the depth
    // (100 + 50 = 150).
    siteOn(Id::InfoSeek, 1, 1);
    siteOn(Id::Yahoo, 2, 3);
    siteOn(Id::AltaVista, 3, 2);
    siteOn(Id::AolNetFind, 1, 5);
    siteOn(Id::Lycos, 0, 7);
    siteOn(Id::Excite, 2, 1);
    siteOn(Id::HotBot, 1, 4);
    siteOn(Id::WebCrawler, 2, 50);

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    // The check rewrites the phrase in the view's own result, not just in the queries.
    EXPECT_EQ(view.result.keywords, "red+shoes");
    const std::map<Id, int> positions = {
        {Id::InfoSeek, 26}, {Id::Yahoo, 103},  {Id::AltaVista, 32}, {Id::AolNetFind, 55},
        {Id::Lycos, 7},     {Id::Excite, 101}, {Id::HotBot, 54},    {Id::WebCrawler, 150}};
    for (const auto& [id, position] : positions) {
        EXPECT_EQ(row(id).position, position) << rankEngineInfo(id).name;
        EXPECT_EQ(row(id).status, rankScanInfo(id).finalCaption);
        EXPECT_FALSE(row(id).busy);
    }
    const std::string seg = std::string("/") + test::kHotBotSegment;
    // The lists end at the page holding the site, so they also prove that an engine is asked no
    // further once the site is found. AOL NetFind, Excite and HotBot phrase their first query
    // differently from the later ones, and Alta Vista carries the offset in the parameter name
    // (navig0, navig10 and so on).
    const std::map<Id, std::vector<std::string>> expected = {
        {Id::InfoSeek,
         {"/Titles?qt=red+shoes&lk=ip-noframes&st=1&rf=0&nh=25",
          "/Titles?qt=red+shoes&lk=ip-noframes&st=26&rf=0&nh=25"}},
        {Id::Yahoo,
         {"/search?o=1&p=red+shoes&d=y&n=50&n=50&n=50&hc=5&hs=952&h=s&b=0",
          "/search?o=1&p=red+shoes&d=y&n=50&n=50&n=50&hc=5&hs=952&h=s&b=50",
          "/search?o=1&p=red+shoes&d=y&n=50&n=50&n=50&hc=5&hs=952&h=s&b=100"}},
        {Id::AltaVista,
         {"/cgi-bin/query?pg=q&stq=40&what=web&kl=XX&q=red+shoes&navig0.x=11&navig0.y=12",
          "/cgi-bin/query?pg=q&stq=40&what=web&kl=XX&q=red+shoes&navig10.x=11&navig10.y=12",
          "/cgi-bin/query?pg=q&stq=40&what=web&kl=XX&q=red+shoes&navig20.x=11&navig20.y=12",
          "/cgi-bin/query?pg=q&stq=40&what=web&kl=XX&q=red+shoes&navig30.x=11&navig30.y=12"}},
        {Id::AolNetFind,
         {"/search.gw?search=red+shoes&Search=Find%21&look=excite_netfind_us&sorig=rpage"
          "&perPage=50&showSummary=false",
          "/search.gw?lk=excite_netfind_us&c=web&start=0&showSummary=false&s=red+shoes"
          "&perPage=50"}},
        {Id::Lycos,
         {"/cgi-bin/pursuit?cat=lycos&first=0&maxhits=50&be=2&query=red+shoes&matchmode=and"
          "&results=terse&adv=1&mtemp=nojava&etemp=error_nojava"}},
        {Id::Excite,
         {"/search.gw?search=red+shoes&Search=Find%21&sorig=rpage&perPage=50"
          "&showSummary=false",
          "/search.gw?c=web&start=50&showSummary=false&s=red+shoes&perPage=50",
          "/search.gw?c=web&start=100&showSummary=false&s=red+shoes&perPage=50"}},
        {Id::HotBot,
         {seg + "/hResult.html?SM=MC&MT=red+shoes&DV=7&RG=.com&DC=50&DE=0&OPs=MDRTP&_v=2"
                "&DU=days&SW=web&search.x=25&search.y=11",
          seg + "/hResult.html?DV=7&OPs=MDRTP&MT=red+shoes&base=0&DE=0&RG=.com&DC=50"
                "&DU=days&_v=2&NUMMOD=0&act.next.x=5&act.next.y=15"}},
        {Id::WebCrawler,
         {"/cgi-bin/WebQuery?search=red+shoes&src=wc_more&perPage=50&start=0",
          "/cgi-bin/WebQuery?search=red+shoes&src=wc_more&perPage=50&start=50",
          "/cgi-bin/WebQuery?search=red+shoes&src=wc_more&perPage=50&start=100"}},
    };
    // Requests are sorted to engines by path. AOL NetFind and Excite share /search.gw and are told
    // apart only by "excite_netfind_us" in the target, so dropping that text from a query would
    // move the request to Excite's list.
    for (const auto& [id, targets] : expected)
        EXPECT_EQ(engines.targets(id), targets) << rankEngineInfo(id).name;
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_TRUE(host.messages.empty());

    // A second check sends the phrase as the first one left it.
    server.clearRequests();
    // A fresh result also clears the ticks, leaving Lycos alone. Its queue is used up, so the site
    // is not found this time, and the single expected request relies on the default depth fitting
    // in one Lycos page.
    view.result = RankResult{};
    view.result.site = test::kRankedSite;
    view.result.keywords = "red+shoes";
    tick({Id::Lycos});
    run();
    EXPECT_EQ(engines.targets(Id::Lycos), expected.at(Id::Lycos));
}

// Each engine's result as the sink hears of it, with what was searched for.
class RecordingSink : public RankResultSink {
public:
    std::vector<std::string> heard;
    void engineFinished(std::string_view site, std::string_view phrase,
                        const EngineRankResult& r) override {
        // Flattens a result to one line, so that a single comparison covers order, wording and
        // numbers, and a failure prints readably.
        heard.push_back(std::string(site) + "|" + std::string(phrase) + "|" + r.engine + "|" +
                        std::string(rankKindName(r.kind)) + "|" + std::to_string(r.position) + "|" +
                        std::to_string(r.depth) + "|" + r.reason);
    }
};

TEST_F(RankCheckTest, EachEngineResultSaysWhatItCameTo) {
    tick({Id::InfoSeek, Id::Yahoo, Id::AltaVista, Id::Lycos, Id::WebCrawler});
    // 75 is no multiple of 50, so the reported depth shows the rounding to whole pages: InfoSeek
    // reports 3 * 25 = 75, Yahoo 2 * 50 = 100. InfoSeek reports 75 although it stops at its second
    // page.
    view.result.depth = "75";
    siteOn(Id::InfoSeek, 1, 1);
    engines.queue(Id::AltaVista, status(500));
    RecordingSink sink;
    // The sink is a local of the test, so the check must not run again after the test body ends.
    check.setResultSink(&sink);

    EXPECT_EQ(run(), RankCheck::Ending::Failed);

    // The sink hears the phrase with its space, although the check turns spaces into pluses in the
    // view's result.
    const std::string subject = std::string(test::kRankedSite) + "|red shoes|";
    EXPECT_EQ(sink.heard,
              (std::vector<std::string>{
                  subject + "InfoSeek|found|26|75|",
                  subject + "Yahoo|not found|0|100|",
                  subject + "Alta Vista|could not check|0|0|151: 500 Internal Server Error",
                  subject + "Lycos|not checked|0|0|the check ended before this engine",
                  subject + "WebCrawler|not checked|0|0|the check ended before this engine",
              }));
    // Results cover the ticked engines only, including those never reached, so an index counts
    // ticked engines: 1 is Yahoo.
    EXPECT_EQ(check.results().size(), 5u);
    EXPECT_EQ(check.results()[1].kind, EngineRankResult::Kind::NotFound);
}

TEST_F(RankCheckTest, NotFoundWithinTheDepthAsksEveryPageAndShowsTheRanges) {
    tickAll();
    view.result.depth = "75";
    // A position left from an earlier check must not survive a search that finds nothing; the loop
    // below expects 0 for it too.
    view.result.engine(Id::Lycos).position = 12; // from an earlier check

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    // The depth divided by the page size, rounded up: 75 / 25 = 3 for InfoSeek, 75 / 10 gives 8
    // for Alta Vista, and 75 / 50 gives 2 for the others.
    const std::map<Id, size_t> pages = {{Id::InfoSeek, 3},   {Id::Yahoo, 2},     {Id::AltaVista, 8},
                                        {Id::AolNetFind, 2}, {Id::Lycos, 2},     {Id::Excite, 2},
                                        {Id::HotBot, 2},     {Id::WebCrawler, 2}};
    for (const auto& [id, count] : pages) {
        EXPECT_EQ(engines.targets(id).size(), count) << rankEngineInfo(id).name;
        EXPECT_EQ(row(id).position, 0);
    }
    // One caption comes before each page and one at the end. The upper number is the end of the
    // page, not the depth, which is why the 50-result engines go on to 100.
    EXPECT_EQ(view.captions[Id::InfoSeek],
              (std::vector<std::string>{"Checking InfoSeek results 1 to 25",
                                        "Checking InfoSeek results 26 to 50",
                                        "Checking InfoSeek results 51 to 75", "Checked InfoSeek"}));
    // Hot Bot is spelled with a space on the first page and at the end but without one on later
    // pages; the exact wording is pinned here.
    EXPECT_EQ(view.captions[Id::HotBot],
              (std::vector<std::string>{"Checking Hot Bot results 1 to 50",
                                        "Checking HotBot results 51 to 100", "Checked Hot Bot"}));
    // Index 7 is the eighth page, which starts at 7 * 10 + 1 = 71.
    EXPECT_EQ(view.captions[Id::AltaVista][7], "Checking Alta Vista results 71 to 80");
    EXPECT_EQ(view.captions[Id::AolNetFind].front(), "Checking NetFind results 1 to 50");
    EXPECT_EQ(view.captions[Id::WebCrawler].back(), "Checked Web Crawler");
}

TEST_F(RankCheckTest, DepthText) {
    // The whole text must be a number with at most one sign; otherwise the depth falls back to
    // 100, even for a single stray space. Values above 500 are held at 500, including those too
    // large for an int. Negative values pass unchanged, and those too small for an int become its
    // minimum.
    const std::vector<std::pair<std::string, int>> cases = {
        {"75", 75},
        {"900", 500},
        {"500", 500},
        {"abc", 100},
        {"", 100},
        {"-5", -5},
        {"0", 0},
        {"99999999999999999999", 500},
        {"-99999999999999999999", std::numeric_limits<int>::min()},
        {"+20", 20},
        {"+-5", 100},
        {"-", 100},
        {" 50", 100},
        {"50 ", 100},
        {"12abc", 100},
        {"0x10", 100},
        {"1e3", 100}};
    for (const auto& [text, depth] : cases)
        EXPECT_EQ(RankCheck::depthFrom(text), depth) << '"' << text << '"';
}

TEST_F(RankCheckTest, DepthOfZeroOrBelowAsksOnlyTheOwnFirstPages) {
    tickAll();
    // Set once, before the loop, so the first pass proves that a position is cleared even for
    // engines that are sent no request.
    for (RankEngine& engine : view.result.engines)
        engine.position = 7;
    for (const char* depth : {"0", "-5", "-99999999999999999999"}) {
        server.clearRequests();
        view.result.depth = depth;
        EXPECT_EQ(run(), RankCheck::Ending::Completed);
        for (const Id id : {Id::InfoSeek, Id::Yahoo, Id::AltaVista, Id::Lycos, Id::WebCrawler}) {
            EXPECT_TRUE(engines.targets(id).empty());
            EXPECT_EQ(row(id).status, rankScanInfo(id).finalCaption);
            EXPECT_EQ(row(id).position, 0);
        }
        // These three fetch their first page apart from the pages the depth counts, so a depth of
        // 0 still costs one request each.
        for (const Id id : {Id::AolNetFind, Id::Excite, Id::HotBot})
            EXPECT_EQ(engines.targets(id).size(), 1u);
    }
}

TEST_F(RankCheckTest, NothingTickedOnlyTurnsSpacesIntoPluses) {
    // Leading, doubled and trailing spaces show that each space becomes its own plus, with no
    // trimming or merging. Comparing the whole result then proves that nothing else changed.
    view.result.keywords = " cheap  red shoes ";
    const RankResult before = view.result;

    EXPECT_EQ(run(), RankCheck::Ending::Completed);

    EXPECT_TRUE(server.requests().empty());
    RankResult expected = before;
    expected.keywords = "+cheap++red+shoes+";
    EXPECT_EQ(view.result, expected);
}

TEST_F(RankCheckTest, PositionsAboveNineHundredNinetyNineAreHeldAtThatAndCaseDoesNotMatter) {
    tick({Id::WebCrawler, Id::Lycos});
    view.result.site = "WWW.Torvane-Ranked.EXAMPLE";
    // One answer holds 1200 results with the site at 1100. The page is read to its end even though
    // that is far past the depth of 150, and the position is then held at 999.
    engines.queue(Id::Lycos, page(resultPage(Id::Lycos, 1200, 1100)));
    siteOn(Id::WebCrawler, 0, 2);

    run();

    EXPECT_EQ(row(Id::Lycos).position, 999);
    EXPECT_EQ(row(Id::WebCrawler).position, 2);
}

TEST_F(RankCheckTest, AnEmptySiteIsAskedToTheFullDepthAndNeverFound) {
    tick({Id::Yahoo});
    view.result.site = "";
    view.result.depth = "200";
    // The site's usual link is on the first page, so this would catch an empty text being taken as
    // a match for any link. All 200 / 50 = 4 pages are still asked.
    siteOn(Id::Yahoo, 0, 1);

    run();

    EXPECT_EQ(engines.targets(Id::Yahoo).size(), 4u);
    EXPECT_EQ(row(Id::Yahoo).position, 0);
}

// One row of the failure handling: which engine's page fails and how, and what follows.
struct FailureCase {
    const char* name;
    Id engine;
    int failingPage; // 0 for the first
    // What that page answers, made when the row runs: every test of the program would otherwise
    // build the 50 MB answer at start-up.
    test::TestAnswer (*answer)();
    std::string caption; // the engine's caption afterwards
    std::string message; // the message box, if any
    int position;        // the engine's position afterwards (it was 9)
    bool goesOn;         // the next engine (WebCrawler, ticked) is asked
};

class RankFailureTest : public RankCheckTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RankFailureTest, Row) {
    const FailureCase& c = GetParam();
    tick({c.engine, Id::WebCrawler});
    // The two starting positions are nonzero and different, so the checks below can tell a
    // position left alone (9 or 4) from one reset to 0.
    view.result.engine(c.engine).position = 9;
    view.result.engine(Id::WebCrawler).position = 4;
    // Full pages without the site lead the check on to the failing page. With failingPage 1 the
    // first request succeeds and the second gets the failure.
    for (int i = 0; i < c.failingPage; ++i)
        engines.queue(c.engine, page(resultPage(c.engine, rankEngineInfo(c.engine).pageSize)));
    engines.queue(c.engine, c.answer());

    const RankCheck::Ending ending = run();

    EXPECT_EQ(row(c.engine).status, c.caption);
    EXPECT_EQ(row(c.engine).position, c.position);
    EXPECT_FALSE(row(c.engine).busy);
    EXPECT_EQ(host.messages,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // Whether the row is a failure is read from its caption, so a new failing row needs one of
    // these two captions or it is checked as not found.
    const bool failed = c.caption == RankCheck::kTryLater || c.caption == RankCheck::kSeeAltaVista;
    if (failed) {
        // Exactly one request for the failing page: no retry, no redirect followed and no later
        // page. Rows that do not fail are left out, as their engine goes on to further pages.
        EXPECT_EQ(engines.targets(c.engine).size(), static_cast<size_t>(c.failingPage + 1));
    }
    // Whatever the row shows, the result says the engine could not be checked, and an engine
    // the check never reached is not checked rather than not found.
    ASSERT_EQ(check.results().size(), 2u);
    EXPECT_EQ(check.results()[0].kind,
              failed ? EngineRankResult::Kind::CouldNotCheck : EngineRankResult::Kind::NotFound);
    EXPECT_EQ(check.results()[1].engine, "WebCrawler");
    EXPECT_EQ(check.results()[1].kind,
              c.goesOn ? EngineRankResult::Kind::NotFound : EngineRankResult::Kind::NotChecked);
    if (c.goesOn) {
        EXPECT_EQ(ending, RankCheck::Ending::Completed);
        EXPECT_EQ(row(Id::WebCrawler).status, "Checked Web Crawler");
    } else {
        EXPECT_EQ(ending, RankCheck::Ending::Failed);
        EXPECT_TRUE(engines.targets(Id::WebCrawler).empty());
        // The caption and position of an engine that was never reached stay as they were before
        // the check.
        EXPECT_EQ(row(Id::WebCrawler).status, "Check Web Crawler");
        EXPECT_EQ(row(Id::WebCrawler).position, 4);
    }
}

// 50 pieces of 1 MiB are well past the limit of 20971520 bytes (20 MiB) named in the expected
// message.
test::TestAnswer overLimit() {
    test::TestAnswer answer;
    answer.pieces.assign(50, std::string(1024 * 1024, 'x')); // 50 MB
    return answer;
}

test::TestAnswer garbage() {
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>((i * 7919) % 256);
    return page(bytes);
}

const std::string kTryLater = RankCheck::kTryLater;

// Only the InfoSeek rows expect a message box. Yahoo's 302 is the one failure that lets the check
// go on, and it also resets the position; Yahoo's 301 ends the check like the rest. The names
// become part of the test names, so GoogleTest needs them unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, RankFailureTest,
    ::testing::Values(
        FailureCase{"InfoSeekSecondPage", Id::InfoSeek, 1, [] { return status(404); }, kTryLater,
                    "Error   : 151: 404 Not Found", 9, false},
        FailureCase{"InfoSeekPagePastTheCap", Id::InfoSeek, 0, overLimit, kTryLater,
                    "Error   : 63: Answer larger than 20971520 bytes", 9, false},
        FailureCase{"YahooFound", Id::Yahoo, 1, [] { return status(302); },
                    RankCheck::kSeeAltaVista, "", 0, true},
        FailureCase{"YahooOtherError", Id::Yahoo, 0, [] { return status(301); }, kTryLater, "", 9,
                    false},
        FailureCase{"AltaVista", Id::AltaVista, 2, [] { return status(500); }, kTryLater, "", 9,
                    false},
        FailureCase{"Lycos", Id::Lycos, 0, [] { return status(503); }, kTryLater, "", 9, false},
        FailureCase{"AolNetFindFirstPage", Id::AolNetFind, 0, [] { return status(404); }, kTryLater,
                    "", 9, false},
        FailureCase{"ExciteLaterPage", Id::Excite, 1, [] { return status(404); }, kTryLater, "", 9,
                    false},
        FailureCase{"HotBotFirstPage", Id::HotBot, 0, [] { return status(500); }, kTryLater, "", 9,
                    false},
        // Pages that come back but hold nothing to find are no failure.
        FailureCase{"EmptyPage", Id::Lycos, 0, [] { return page(""); }, "Checked Lycos", "", 0,
                    true},
        FailureCase{"BinaryPage", Id::Lycos, 0, garbage, "Checked Lycos", "", 0, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The table above uses WebCrawler as the engine that follows, so its own failure needs a separate
// test. With no engine after it, the ending is what shows that the check did not complete.
TEST_F(RankCheckTest, WebCrawlerFailureEndsTheCheckToo) {
    tick({Id::WebCrawler});
    engines.queue(Id::WebCrawler, status(404));
    EXPECT_EQ(run(), RankCheck::Ending::Failed);
    EXPECT_EQ(row(Id::WebCrawler).status, kTryLater);
}

TEST_F(RankCheckTest, FailuresBesideTheRequestOnAnOwnFirstPageEndTheCheckQuietly) {
    // Something other than the transport fails while the page is fetched: on the first page of
    // AOL NetFind, Excite and HotBot that is one more reason to try later; anywhere else it goes
    // to the general error handler.
    for (const Id engine : {Id::AolNetFind, Id::HotBot, Id::Lycos}) {
        view.result = RankResult{};
        view.result.site = test::kRankedSite;
        view.result.engine(engine).position = 6;
        tick({engine, Id::WebCrawler});
        host.errors.clear();
        // The exception comes from the host's event processing, which the check enters before it
        // sends the request; that is why the server has seen nothing at the end.
        host.onProcessEvents = [] { throw std::runtime_error("Out of resources"); };

        EXPECT_EQ(run(), RankCheck::Ending::Failed);

        const bool ownFirstPage = engine != Id::Lycos;
        // Lycos keeps the caption of the page it was on, since the error passes to the general
        // handler instead of becoming a try-later row. Either way the busy mark is cleared and the
        // position kept.
        EXPECT_EQ(row(engine).status,
                  ownFirstPage ? std::string(kTryLater) : "Checking Lycos results 1 to 50");
        EXPECT_EQ(host.errors, ownFirstPage ? std::vector<std::string>{}
                                            : std::vector<std::string>{"Out of resources"});
        EXPECT_EQ(row(engine).position, 6);
        EXPECT_FALSE(row(engine).busy);
        EXPECT_EQ(row(Id::WebCrawler).status, "Check Web Crawler");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RankCheckTest, YahooRedirectsOfEveryWordingGoOnWithAltaVista) {
    // The test server's raw listener answers with status lines a library would not write; the
    // host value carries the path to it, and the engine's own query follows as its query.
    for (const char* route : {"/raw/moved-temporarily?", "/raw/document-found?"}) {
        // Each pass starts from a newly written hosts text in a second folder, so the plain Yahoo
        // entry is there to be replaced; the edited text then goes to the folder the check reads.
        test::TempDir other;
        engines.writeHosts(other);
        std::string hosts = other.read(SearchHosts::kFile);
        const std::string yahoo = "Yahoo=127.0.0.1:" + std::to_string(server.port());
        hosts.replace(hosts.find(yahoo), yahoo.size(),
                      "Yahoo=127.0.0.1:" + std::to_string(server.rawPort()) + route);
        base.write(SearchHosts::kFile, hosts);
        view.result = RankResult{};
        view.result.site = test::kRankedSite;
        view.result.engine(Id::Yahoo).position = 5;
        tick({Id::Yahoo, Id::AltaVista});
        server.clearRequests();

        EXPECT_EQ(run(), RankCheck::Ending::Completed) << route;
        EXPECT_EQ(row(Id::Yahoo).status, "No Match - See Alta Vista");
        EXPECT_EQ(row(Id::Yahoo).position, 0);
        EXPECT_EQ(row(Id::AltaVista).status, "Checked Alta Vista");
    }
}

TEST_F(RankCheckTest, AnUnreachableEngineEndsTheCheck) {
    tick({Id::InfoSeek});
    base.write(SearchHosts::kFile,
               "[Ranking]\r\nInfoSeek=127.0.0.1:" + std::to_string(server.closedPort()) + "\r\n");
    EXPECT_EQ(run(), RankCheck::Ending::Failed);
    ASSERT_EQ(host.messages.size(), 1u);
    // Only the start is compared, as the text after the code depends on the system and the
    // transport library.
    EXPECT_TRUE(host.messages[0].starts_with("Error   : 7: ")) << host.messages[0];

    // No host in the settings at all.
    host.messages.clear();
    // The second run sees this new content, so the hosts file is read for each check and not just
    // once.
    base.write(SearchHosts::kFile, "[Ranking]\r\n");
    EXPECT_EQ(run(), RankCheck::Ending::Failed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Error   : 152: No server specified in URL."});
}

TEST_F(RankCheckTest, ReceivedPiecesMeetAtALineBreak) {
    tick({Id::Lycos, Id::WebCrawler});
    // Lycos: the site's link is cut in two pieces, so it is no longer one text.
    const std::string lycos = resultPage(Id::Lycos, 50, 3);
    const size_t cut = lycos.find("ranked.example");
    test::TestAnswer split;
    split.pieces = {lycos.substr(0, cut), lycos.substr(cut)};
    // The pause makes the pieces arrive separately; sent back to back, they could be received as
    // one and the link would be whole again.
    split.pieceDelay = 100ms;
    engines.queue(Id::Lycos, split);
    // WebCrawler: pieces cut between results change nothing.
    const std::string crawler = resultPage(Id::WebCrawler, 50, 30);
    test::TestAnswer whole;
    // The cuts come every 700 bytes whatever the text. The site's link, result 30, has to lie
    // whole within one piece, so changing the text of resultPage can move a cut into it.
    for (size_t at = 0; at < crawler.size(); at += 700)
        whole.pieces.push_back(crawler.substr(at, 700));
    whole.pieceDelay = 20ms;
    engines.queue(Id::WebCrawler, whole);

    run();

    EXPECT_EQ(row(Id::Lycos).position, 0);
    EXPECT_EQ(row(Id::WebCrawler).position, 30);
}

TEST_F(RankCheckTest, PhraseCharactersGoOutAsTyped) {
    tick({Id::Lycos});
    view.result.keywords = "50% off & more\r\n#1";
    // Less than one page of 50, so a single request is expected.
    view.result.depth = "10";

    run();

    EXPECT_EQ(view.result.keywords, "50%+off+&+more\r\n#1");
    // The line break goes percent-encoded, as it cannot stand in a request line; a "#" would end
    // the address, so it goes as "%23".
    EXPECT_EQ(engines.targets(Id::Lycos),
              std::vector<std::string>{
                  "/cgi-bin/pursuit?cat=lycos&first=0&maxhits=50&be=2&query=50%+off+&+more%0D%0A"
                  "%231&matchmode=and&results=terse&adv=1&mtemp=nojava&etemp=error_nojava"});
}

TEST_F(RankCheckTest, EachRequestReadsThePhraseAgain) {
    tick({Id::InfoSeek});
    view.result.depth = "50";
    host.onProcessEvents = [&] {
        // The second caption is shown before the second request is built, so changing the phrase
        // at that moment affects only page two. The depth of 50 gives InfoSeek its two pages of
        // 25.
        if (view.captions[Id::InfoSeek].size() == 2)
            view.result.keywords = "blue";
    };
    run();
    const auto targets = engines.targets(Id::InfoSeek);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0].find("qt=red+shoes&"), std::string::npos);
    EXPECT_NE(targets[1].find("qt=blue&"), std::string::npos);
}

TEST_F(RankCheckTest, AbandonEndsAWaitingCheckAtOnce) {
    tick({Id::InfoSeek, Id::Yahoo});
    view.result.engine(Id::InfoSeek).position = 8;
    test::TestAnswer slow;
    slow.pieces = {"<html>", "</html>"};
    // Far longer than the one second allowed below, so the test passes only if abandoning
    // interrupts the wait for the second piece.
    slow.pieceDelay = 10s;
    engines.queue(Id::InfoSeek, slow);
    host.onProcessEvents = [&] {
        // Waits until the server has the request, so that the check is abandoned during the answer
        // and not before it. It may be called on several event passes, so repeated calls must do
        // no harm.
        if (!server.requests().empty())
            check.abandon();
    };

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(), RankCheck::Ending::Abandoned);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    // The row looks like a failed one, but no message box appears and the result below says not
    // checked, even for the engine that was under way.
    EXPECT_EQ(row(Id::InfoSeek).status, kTryLater);
    EXPECT_EQ(row(Id::InfoSeek).position, 8);
    EXPECT_FALSE(row(Id::InfoSeek).busy);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(engines.targets(Id::Yahoo).empty());
    EXPECT_FALSE(check.running());
    ASSERT_EQ(check.results().size(), 2u);
    for (const EngineRankResult& result : check.results())
        EXPECT_EQ(result.kind, EngineRankResult::Kind::NotChecked) << result.engine;
}

TEST_F(RankCheckTest, AbandonBeforeTheRequestSendsNothing) {
    tick({Id::Excite});
    // Abandons on the first event pass, before anything is sent. Excite is used because it fetches
    // its first page separately, and that path has to notice the abandoning as well.
    host.onProcessEvents = [&] { check.abandon(); };
    EXPECT_EQ(run(), RankCheck::Ending::Abandoned);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(row(Id::Excite).status, kTryLater);
}

} // namespace
} // namespace torvane
