#include "indexnow/IndexNowSubmitter.h"
#include "indexnow/SitemapFixtures.h"
#include "support/HttpTestServer.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

using namespace torvane;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

// Fills the key field of the jobs and also names the key file, so the expected addresses and
// messages below are built from it instead of repeating it.
const std::string kKey = "5f2b0c8e9a7d4e1f8b3c6a2d9e0f1a4b";

// Keeps what the submitter reports in separate lists, so a test can check the order within one
// kind of message without caring how the kinds interleave.
class RecordingView : public IndexNowView {
public:
    Strings lines;
    Strings notices;
    Strings details;
    void detail(const std::string& text) override { details.push_back(text); }
    std::vector<IndexNowPost> postsSeen;
    // Tests may change this before a run: the value picks the wording of the advice in a failure
    // line, as the 403 test with CommandLine shows.
    AdviceFor advice = AdviceFor::Window;
    void posted(const IndexNowPost& post) override { postsSeen.push_back(post); }
    AdviceFor adviceFor() const override { return advice; }
    // Starts at -1, -1, a pair no real progress report would give, so a run that reports nothing
    // cannot pass for one that reported 0 of 0.
    std::pair<int, int> lastProgress{-1, -1};
    void recorded(const std::string& line) override { lines.push_back(line); }
    void notice(const std::string& text) override { notices.push_back(text); }
    void progress(int done, int total) override { lastProgress = {done, total}; }
};

// Answers with a code and headers but no body. A test that needs a body sets pieces on the result
// afterwards.
test::TestAnswer status(int code, std::vector<std::pair<std::string, std::string>> headers = {}) {
    test::TestAnswer answer;
    answer.status = code;
    answer.headers = std::move(headers);
    return answer;
}

// Labels whatever it is given as application/xml, even the gzipped text list below, so the reader
// has to go by the content and not by the declared type.
test::TestAnswer document(std::string bytes) {
    test::TestAnswer answer;
    answer.contentType = "application/xml";
    answer.pieces = {std::move(bytes)};
    return answer;
}

class IndexNowSubmitterTest : public ::testing::Test {
protected:
    // Maps an engine name to a path on the local server, so two engines in one job can be told
    // apart by the request target.
    IndexNowEngine engine(const std::string& name, const std::string& path) {
        return {name, server.url(path), "https://" + name + ".example/"};
    }

    // Takes the job by value: the defaults filled in here stay out of the caller's copy, and a
    // test can run the same job twice.
    IndexNowSummary run(IndexNowJob job) {
        // Fills in the shared endpoint when the job names no engine, so a test that cares about
        // its engines sets them itself.
        if (job.engines.empty())
            job.engines = {engine("IndexNow", "/indexnow")};
        // Overwrites the key but leaves the key location as the job has it.
        job.keys.key = kKey;
        return submitter.run(job);
    }

    // The POSTs an endpoint received, as JSON.
    std::vector<nlohmann::json> posts(const std::string& path) {
        std::vector<nlohmann::json> bodies;
        // Compares the whole target, so POSTs to another engine's path and the GETs for sitemaps
        // or key files stay out. A body that is not JSON makes parse throw, which fails the test.
        for (const auto& request : server.requests())
            if (request.method == "POST" && request.target == path)
                bodies.push_back(nlohmann::json::parse(request.body));
        return bodies;
    }

    test::TempDir dir;
    test::HttpTestServer server;
    test::ScriptedHost host;
    RecordingView view;
    // Declared after host and view because it is built from both: members are constructed in this
    // order and destroyed in reverse.
    IndexNowSubmitter submitter{host, view};
};

// An index fetched over HTTP may speak only for its own folder, here /sub/. Of the 5 index entries
// two sitemaps are read, and of their 7 entries three URLs survive: 1, 2 and 3.
TEST_F(IndexNowSubmitterTest, AnIndexOverHttpTakesWhatItsFoldersHoldEachOnce) {
    const std::string site = server.url("/sub/");
    server.answer("/indexnow", status(202));
    // Holds one entry for each way a child sitemap can be handled: two good ones, a repeat, one
    // outside the folder and one without a scheme.
    server.answer("/sub/index.xml",
                  document(test::sitemapIndex({site + "a.xml", site + "b.txt.gz", site + "a.xml",
                                               server.url("/other/c.xml"), "sub/d.xml"})));
    // Offers two good URLs, one outside /sub/ and one that is not http at all.
    server.answer("/sub/a.xml",
                  document(test::urlset({site + "1", site + "2", server.url("/x"), "mailto:x@y"})));
    // Repeats URL 2 from a.xml, which shows that duplicates are dropped across the sitemaps of one
    // job and not just within one file.
    server.answer("/sub/b.txt.gz",
                  document(test::gzipped(site + "2\n" + site + "3\nhttps://s.example/\n")));

    const IndexNowSummary summary = run({{}, {site + "index.xml"}});

    EXPECT_TRUE(summary.allReceived());
    EXPECT_EQ(summary.urls, 3u);
    // The 7 skipped are 4 URL entries (2 outside, 1 mailto, 1 repeated) plus 3 index entries (1
    // repeated, 1 outside, 1 without a scheme).
    EXPECT_EQ(view.lines, (Strings{"Submitted: IndexNow: 3 URLs of 127.0.0.1 (202 Accepted)",
                                   "Summary: 1 of 1 POST received, 0 failed; 3 URLs of 1 host; 7 "
                                   "skipped."}));
    // Skips are gathered by reason over the whole job, so the two outside URLs share one warning
    // although they come from different sitemaps. Each warning quotes the first entry it covers.
    EXPECT_EQ(
        view.notices,
        (Strings{"Warning: skipped 2 URLs outside " + site + " (first: " + server.url("/x") + ").",
                 "Warning: skipped 1 entry that is not an absolute http or https address "
                 "(first: mailto:x@y).",
                 "Warning: skipped 1 repeated URL (first: " + site + "2).",
                 "Warning: skipped 1 repeated sitemap (first: " + site + "a.xml).",
                 "Warning: skipped 1 sitemap outside " + site +
                     " (first: " + server.url("/other/c.xml") + ").",
                 "Warning: skipped 1 sitemap that is not an http or https address (first: "
                 "sub/d.xml)."}));
    // The entry counts are taken before any skipping, and the repeated a.xml has no second line
    // because it is not read twice.
    EXPECT_EQ(view.details,
              (Strings{"Sitemap " + site + "index.xml: XML sitemap index, 5 entries.",
                       "Sitemap " + site + "a.xml: XML sitemap, 4 entries.",
                       "Sitemap " + site + "b.txt.gz: text sitemap, gzip, 3 entries."}));
    const auto bodies = posts("/indexnow");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["urlList"], nlohmann::json({site + "1", site + "2", site + "3"}));
    EXPECT_EQ(bodies[0]["host"], "127.0.0.1");
    EXPECT_EQ(view.lastProgress, std::make_pair(1, 1));
}

// A sitemap from disk has no address that limits it, so it may list several sites. The URLs are
// then split by host, because one POST names one host.
TEST_F(IndexNowSubmitterTest, AFileSitemapListsAnySiteAndEachSiteGetsItsPosts) {
    dir.write("map.xml", test::urlset({"https://s.example/", "http://t.example:8080/x",
                                       "https://S.EXAMPLE:443/1"}));
    server.answer("/indexnow", status(202));
    const IndexNowSummary summary = run({{}, {(dir / "map.xml").string()}});
    EXPECT_TRUE(summary.allReceived());
    EXPECT_EQ(view.lines,
              (Strings{"Submitted: IndexNow: 2 URLs of s.example (202 Accepted)",
                       "Submitted: IndexNow: 1 URL of t.example (202 Accepted)",
                       "Summary: 2 of 2 POSTs received, 0 failed; 3 URLs of 2 hosts."}));
    const auto bodies = posts("/indexnow");
    ASSERT_EQ(bodies.size(), 2u);
    // Compares parsed JSON, so the order of the members does not matter but an extra or missing
    // member fails. The second URL is expected in its normalised form.
    EXPECT_EQ(bodies[0], nlohmann::json::parse(R"({"host":"s.example","key":")" + kKey +
                                               R"(","keyLocation":"https://s.example/)" + kKey +
                                               R"(.txt","urlList":["https://s.example/",
                                               "https://s.example/1"]})"));
    // Port 8080 is not the default for http, so it has to stay in the key file's address.
    EXPECT_EQ(bodies[1]["keyLocation"], "http://t.example:8080/" + kKey + ".txt");
}

// URLs left over from one sitemap are carried into the next. 12000 gives one POST of 10000 and
// leaves 2000; another 12000 makes 14000, so a second POST goes out and 4000 remain; the cut
// sitemap adds 1.
TEST_F(IndexNowSubmitterTest, AnIndexsSitemapsGoOutAsTheyAreReadAndAFailedOneKeepsTheRest) {
    const std::string site = server.url("/");
    // The second list starts at page 12000, so none of its URLs repeats one of the first and the
    // totals add up.
    std::vector<std::string> first = test::pages("x", 12000),
                             second = test::pages("x", 12000, 12000);
    for (auto* list : {&first, &second})
        for (std::string& url : *list)
            url = site + url.substr(10);
    server.answer("/indexnow", status(200));
    server.answer("/index.xml", document(test::sitemapIndex({site + "1.xml", site + "gone.xml",
                                                             site + "2.xml", site + "cut.xml"})));
    server.answer("/1.xml", document(test::urlset(first)));
    server.answer("/2.xml", document(test::urlset(second)));
    // 160 bytes end inside the second entry: c1 has closed and counts, c2 is dropped.
    server.answer("/cut.xml", document(test::urlset({site + "c1", site + "c2"}).substr(0, 160)));

    const IndexNowSummary summary = run({{}, {site + "index.xml"}});

    EXPECT_EQ(summary.urls, 24001u);
    // An unreadable sitemap and a cut one are counted apart. Either is worth reporting, but the
    // cut one still adds its URL to the total.
    EXPECT_EQ(summary.sitemapErrors, 1);
    EXPECT_EQ(summary.sitemapsCut, 1);
    // False although all three POSTs were received, because sitemaps that were missing or cut mean
    // the site was not submitted completely.
    EXPECT_FALSE(summary.allReceived());
    // Each full POST goes out before the next sitemap is asked for.
    Strings order;
    for (const auto& request : server.requests())
        order.push_back(request.method + " " + request.target);
    EXPECT_EQ(order, (Strings{"GET /index.xml", "GET /1.xml", "POST /indexnow", "GET /gone.xml",
                              "GET /2.xml", "POST /indexnow", "GET /cut.xml", "POST /indexnow"}));
    // The last POST is sent when no sitemap is left to fill it: 2000 and 2000 left over, plus c1.
    EXPECT_EQ(posts("/indexnow")[2]["urlList"].size(), 4001u);
    EXPECT_EQ(view.lines.back(), "Summary: 3 of 3 POSTs received, 0 failed; 24001 URLs of 1 host; "
                                 "1 sitemap not read; 1 sitemap cut short.");
}

// Three ways to end up with no URL, each with its own closing notice: an empty list, a list with
// every entry skipped, and a sitemap that cannot be read.
TEST_F(IndexNowSubmitterTest, NothingToSubmitSaysWhy) {
    dir.write("empty.txt", "\n\n");
    // Without the xmlns the first entry is skipped for its namespace. The second has no <loc> and
    // is counted under that reason, so one message shows both.
    dir.write("nons.xml", "<urlset><url><loc>https://s.example/</loc></url><url/></urlset>");
    const struct {
        std::string sitemap;
        std::string notice;
    } cases[] = {
        {(dir / "empty.txt").string(), "Nothing to submit: the sitemap lists no URLs."},
        {(dir / "nons.xml").string(),
         "Nothing to submit: every entry was left out (1 entry: the root element is not in the "
         "sitemap namespace http://www.sitemaps.org/schemas/sitemap/0.9, 1 <url> entry without "
         "<loc>)."},
        {(dir / "absent.xml").string(), "Nothing to submit: 1 sitemap could not be read."},
    };
    for (const auto& c : cases) {
        // The view outlives the loop's runs, so the notices of the case before have to go first.
        view.notices.clear();
        const IndexNowSummary summary = run({{}, {c.sitemap}});
        EXPECT_FALSE(summary.allReceived());
        ASSERT_FALSE(view.notices.empty());
        // The reason is the last notice, since a failed read may put its own error before it.
        EXPECT_EQ(view.notices.back(), c.notice);
    }
    EXPECT_TRUE(server.requests().empty());
}

// The folder that limits the URLs is that of the address finally read. Measured from /sitemap.xml,
// the root, /old/b would be allowed; measured from /new/sitemap.xml it is outside.
TEST_F(IndexNowSubmitterTest, AMovedSitemapIsReadWhereItsRedirectPoints) {
    test::TestAnswer moved = status(301, {{"Location", server.url("/new/sitemap.xml")}});
    // The redirect has a body of its own, which must not reach the sitemap reader: HTML there
    // would be refused as a foreign root element.
    moved.pieces = {"<html><body>Moved</body></html>"};
    server.answer("/sitemap.xml", moved);
    server.answer("/new/sitemap.xml",
                  document(test::urlset({server.url("/new/a"), server.url("/old/b")})));
    server.answer("/indexnow", status(200));
    const IndexNowSummary summary = run({{}, {server.url("/sitemap.xml")}});
    EXPECT_TRUE(summary.allReceived()) << (view.notices.empty() ? "" : view.notices[0]);
    ASSERT_EQ(posts("/indexnow").size(), 1u);
    EXPECT_EQ(posts("/indexnow")[0]["urlList"], nlohmann::json({server.url("/new/a")}));
    // The detail line gives both addresses, so a user can see why URLs were judged against another
    // folder.
    EXPECT_EQ(view.details[0], "Sitemap " + server.url("/sitemap.xml") + " (read from " +
                                   server.url("/new/sitemap.xml") + "): XML sitemap, 2 entries.");
}

// 25000 URLs make POSTs of 10000, 10000 and 5000, and with two engines that is 6 in all.
TEST_F(IndexNowSubmitterTest, LargeSitesGoInPostsOfTenThousandToEachEngine) {
    dir.write("big.xml", test::urlset(test::pages("s.example", 25000)));
    server.answer("/indexnow", status(200));
    server.answer("/bing", status(202));

    const IndexNowSummary summary =
        run({{},
             {(dir / "big.xml").string()},
             {engine("IndexNow", "/indexnow"), engine("Microsoft Bing", "/bing")}});

    EXPECT_EQ(summary.posts, 6);
    EXPECT_EQ(summary.received, 6);
    std::vector<size_t> sizes;
    for (const auto& body : posts("/indexnow"))
        sizes.push_back(body["urlList"].size());
    EXPECT_EQ(sizes, (std::vector<size_t>{10000, 10000, 5000}));
    EXPECT_EQ(posts("/bing").size(), 3u);
    // The second line is already the other engine's: each batch goes to both engines before the
    // next batch starts.
    EXPECT_EQ(view.lines[1], "Submitted: Microsoft Bing: 10000 URLs of s.example (202 Accepted)");
}

// A 429 is retried after the time the endpoint asks for, and the retry is part of the same POST:
// the summary shows full success.
TEST_F(IndexNowSubmitterTest, A429WaitsForItsRetryAfterThenTriesAgain) {
    int asked = 0;
    server.answer("/indexnow", [&](const test::RecordedRequest&) {
        // Refuses the first request and accepts any later one, so a second request proves the
        // retry.
        return ++asked == 1 ? status(429, {{"Retry-After", "1"}}) : status(200);
    });
    const auto started = std::chrono::steady_clock::now();
    const IndexNowSummary summary = run({{"https://s.example/"}, {}});
    // A steady clock cannot jump during the wait, and the bound is only a lower one so that a slow
    // machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_TRUE(summary.allReceived());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(view.notices, Strings{"IndexNow answered 429 Too Many Requests; trying again in 1 "
                                    "second (1 of 3)."});
    EXPECT_EQ(view.lines[0], "Submitted: IndexNow: 1 URL of s.example (200 OK)");
}

// The first attempt and three retries make 4 requests, yet they count as one failed POST.
// Retry-After 0 keeps the test from waiting.
TEST_F(IndexNowSubmitterTest, ThreeRetriesAtMostThenTheTooManyRequestsFailure) {
    server.answer("/indexnow", status(429, {{"Retry-After", "0"}}));
    const IndexNowSummary summary = run({{"https://s.example/"}, {}});
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_TRUE(
        view.lines[0].starts_with("Failed: IndexNow: 1 URL of s.example: 429 Too Many Requests: "))
        << view.lines[0];
}

// Without the cancel this run would wait 600 seconds for its first retry, so returning within half
// a second shows that the wait itself is broken off.
TEST_F(IndexNowSubmitterTest, CancelEndsTheRetryAfterWaitAtOnce) {
    server.answer("/indexnow", status(429, {{"Retry-After", "600"}}));
    std::chrono::steady_clock::time_point pressed;
    host.onProcessEvents = [&] {
        // Presses cancel once, and not before the endpoint was asked. The default time point
        // stands for "not pressed yet".
        if (!server.requests().empty() && pressed == std::chrono::steady_clock::time_point()) {
            pressed = std::chrono::steady_clock::now();
            submitter.cancel();
        }
    };
    const IndexNowSummary summary = run({{"https://s.example/"}, {}});
    // If cancel was never pressed, the time is measured from the clock's epoch and this fails as
    // well.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 500ms);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_FALSE(submitter.running());
    // One request means that cancelling drops the retry instead of bringing it forward.
    EXPECT_EQ(server.requests().size(), 1u);
}

// A 503 from the shared endpoint counts as an outage, and the same URLs then go to the fallback
// engine. Its success settles the POST, so the summary reports everything received.
TEST_F(IndexNowSubmitterTest, TheSharedEndpointDownSendsOnceToTheFallback) {
    server.answer("/indexnow", status(503));
    server.answer("/bing", status(202));
    // Leaves the engines empty, so each of the two runs below gets the default shared endpoint
    // from run.
    IndexNowJob job{{"https://s.example/"}, {}};
    job.fallback = engine("Microsoft Bing", "/bing");
    const IndexNowSummary summary = run(job);
    EXPECT_TRUE(summary.allReceived());
    EXPECT_EQ(view.notices, Strings{"IndexNow could not take 1 URL of s.example (151: 503 Service "
                                    "Unavailable); sending them to Microsoft Bing instead, once."});
    EXPECT_EQ(view.lines[0], "Submitted: Microsoft Bing: 1 URL of s.example (202 Accepted)");

    // A refusal is no outage: the same answer would come from every endpoint.
    server.answer("/indexnow", status(403));
    // Drops the first run's requests, so the count below belongs to the second run: one request
    // means the fallback was not asked.
    server.clearRequests();
    run(job);
    EXPECT_EQ(server.requests().size(), 1u);
}

// A sitemap with an XML error is dropped whole, unlike one that is cut short, and the other
// sitemaps of the job still go out.
TEST_F(IndexNowSubmitterTest, ABrokenSitemapSendsNothingOfItAndFails) {
    dir.write("good.xml", test::urlset({"https://s.example/good"}));
    // The bad URL has closed properly before the stray </url>, so a reader that handed entries on
    // as they closed would already have sent it.
    dir.write("bad.xml", "<urlset><url><loc>https://s.example/bad</loc></url></url>");
    server.answer("/indexnow", status(202));
    const IndexNowSummary summary = run({{},
                                         {(dir / "bad.xml").string(), (dir / "good.xml").string(),
                                          (dir / "absent.xml").string(), server.url("/gone.xml")}});
    EXPECT_FALSE(summary.allReceived());
    // Counts the malformed file, the absent file and the 404.
    EXPECT_EQ(summary.sitemapErrors, 3);
    ASSERT_EQ(posts("/indexnow").size(), 1u);
    EXPECT_EQ(posts("/indexnow")[0]["urlList"],
              nlohmann::json::parse(R"(["https://s.example/good"])"));
    // One error for each failed sitemap, in the job's order. The size is asserted first because
    // the checks below index into the list.
    ASSERT_EQ(view.notices.size(), 3u);
    EXPECT_EQ(view.notices[0], "Error: sitemap " + (dir / "bad.xml").string() +
                                   ": line 1: mismatched tag; nothing of it is sent.");
    EXPECT_EQ(view.notices[2], "Error: sitemap " + server.url("/gone.xml") +
                                   ": 151: 404 Not Found; nothing of it is sent.");
}

// A key file proves only the site it lies on. The two hosts make two POSTs: keys.example has the
// file and is sent, s.example fails without a request.
TEST_F(IndexNowSubmitterTest, AKeyLocationOffTheSiteFailsItsPostsWithoutSending) {
    IndexNowJob job{{"https://s.example/", "https://keys.example/"}, {}};
    job.engines = {engine("IndexNow", "/indexnow")};
    job.keys = {kKey, "https://keys.example/key.txt"};
    server.answer("/indexnow", status(202));
    const IndexNowSummary summary = submitter.run(job);
    // A POST that is held back still counts as failed, so the totals cover every host in the job.
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.received, 1);
    EXPECT_EQ(view.lines[0], "Failed: IndexNow: 1 URL of s.example: IndexNowKeyLocation "
                             "https://keys.example/key.txt is not on s.example: the key file must "
                             "be on the site it proves");
    EXPECT_EQ(posts("/indexnow").size(), 1u);
}

// The failure line joins three parts: the status, advice built from the key and its address, and
// the endpoint's own reason. That reason is put together from errorCode and message of the JSON
// body.
TEST_F(IndexNowSubmitterTest, ARefusalShowsWhatTheEndpointSaidBesideTheAdvice) {
    test::TestAnswer forbidden = status(403);
    forbidden.contentType = "application/json";
    forbidden.pieces = {R"({"errorCode":"UserForbiddedToAccessSite","message":"Site blocked."})"};
    server.answer("/indexnow", forbidden);
    // Asks for advice that names commands; the expected line therefore contains the torvane calls.
    view.advice = AdviceFor::CommandLine;
    const IndexNowSummary summary = run({{"https://s.example/"}, {}});
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(
        view.lines[0],
        "Failed: IndexNow: 1 URL of s.example: 403 Forbidden: the key file at "
        "https://s.example/" +
            kKey +
            ".txt is missing or holds another key; publish the "
            "key of IndexNowKey there (torvane indexnow key --write DIR, upload the file, then "
            "torvane indexnow check SITE); the endpoint said: \"UserForbiddedToAccessSite: Site "
            "blocked.\"");
    ASSERT_EQ(view.postsSeen.size(), 1u);
    EXPECT_EQ(view.postsSeen[0].status, 403);
    EXPECT_FALSE(view.postsSeen[0].received);
    // The structured record carries the same reason without the quotes and advice of the text
    // line.
    EXPECT_EQ(view.postsSeen[0].endpointReason, "UserForbiddedToAccessSite: Site blocked.");
    EXPECT_EQ(view.postsSeen[0].urls, 1u);
}

// A key file below the root vouches for its own folder only: with the file in /keys/, the URL
// /keys/a is sent while /b and /c are held back.
TEST_F(IndexNowSubmitterTest, AKeyFileInAFolderCoversOnlyThatFolder) {
    server.answer("/indexnow", status(200));
    IndexNowJob job{{"https://s.example/keys/a", "https://s.example/b", "https://s.example/c"}, {}};
    job.engines = {engine("IndexNow", "/indexnow")};
    job.keys = {kKey, "/keys/" + kKey + ".txt"};
    const IndexNowSummary summary = submitter.run(job);
    // URLs held back make this false even though the single POST was received and none failed.
    EXPECT_FALSE(summary.allReceived());
    EXPECT_EQ(summary.outsideKeyFolder, 2u);
    ASSERT_EQ(posts("/indexnow").size(), 1u);
    EXPECT_EQ(posts("/indexnow")[0]["urlList"], nlohmann::json({"https://s.example/keys/a"}));
    EXPECT_EQ(view.notices,
              Strings{"Error: 2 URLs of s.example outside https://s.example/keys/, the folder of "
                      "the key file https://s.example/keys/" +
                      kKey +
                      ".txt, were not sent "
                      "(first: https://s.example/b); a key file at https://s.example/" +
                      kKey + ".txt, the site's root, would cover them."});
    // The 3 URLs include the two that were held back; the last part of the line accounts for them.
    EXPECT_EQ(view.lines.back(), "Summary: 1 of 1 POST received, 0 failed; 3 URLs of 1 host; 2 "
                                 "URLs outside the key file's folder.");
}

// With checkKeys set, each host's key file is fetched just before its POST, and a host without the
// file gets no POST.
TEST_F(IndexNowSubmitterTest, CheckingKeysFirstSendsNothingOfASiteWithoutItsFile) {
    const std::string port = std::to_string(server.port());
    server.answer("/indexnow", status(200));
    server.answer("/" + kKey + ".txt", [](const test::RecordedRequest& request) {
        test::TestAnswer answer;
        if (request.header("Host").starts_with("127.0.0.1"))
            answer.pieces = {kKey};
        else
            answer.status = 404;
        return answer;
    });
    // The third URL belongs to the first host again. Both go in one POST, which needs one key
    // check.
    IndexNowJob job{{"http://127.0.0.1:" + port + "/a", "http://localhost:" + port + "/b",
                     "http://127.0.0.1:" + port + "/c"},
                    {}};
    job.checkKeys = true;
    const IndexNowSummary summary = run(job);
    EXPECT_EQ(summary.received, 1);
    EXPECT_EQ(summary.failed, 1);
    Strings order;
    for (const auto& request : server.requests())
        order.push_back(request.method + " " + request.target);
    // Ends with the key file request for localhost: its 404 is the reason that no second POST
    // follows.
    EXPECT_EQ(order, (Strings{"GET /" + kKey + ".txt", "POST /indexnow", "GET /" + kKey + ".txt"}));
    const std::string missing = "No key file at http://localhost:" + port + "/" + kKey +
                                ".txt (151: 404 Not Found): upload " + kKey +
                                ".txt holding the key there";
    // The same reason appears twice, once as an error for the host and once in the failure line of
    // its POST.
    EXPECT_EQ(view.notices, Strings{"Error: " + missing + "; nothing of localhost is sent."});
    EXPECT_EQ(view.lines[1], "Failed: IndexNow: 1 URL of localhost: not sent: " + missing);
}

// Covers both forms of the header and its limits: a wait stays between 0 and 600 seconds, and a
// value that cannot be read gives 60.
TEST(RetryAfterTest, SecondsOrADateNeverBeyondTenMinutes) {
    // The time is passed in, so the dates below give fixed results: 08:01:30 is 90 seconds later.
    const auto now = std::chrono::system_clock::from_time_t(1800000000); // 2027-01-15 08:00:00
    EXPECT_EQ(retryAfterWait("30", now), 30s);
    EXPECT_EQ(retryAfterWait("86400", now), 600s);
    // Twenty nines do not fit in 64 bits. The value has to end at the limit and must neither wrap
    // around nor count as unreadable.
    EXPECT_EQ(retryAfterWait("99999999999999999999", now), 600s);
    EXPECT_EQ(retryAfterWait("Fri, 15 Jan 2027 08:01:30 GMT", now), 90s);
    // A date that has passed means no wait, so the difference of minus one hour becomes 0.
    EXPECT_EQ(retryAfterWait("Fri, 15 Jan 2027 07:00:00 GMT", now), 0s);
    EXPECT_EQ(retryAfterWait("", now), 60s);
    EXPECT_EQ(retryAfterWait("soon", now), 60s);
    // A negative number is treated as unreadable and gets the default 60, not 0 as a past date
    // does.
    EXPECT_EQ(retryAfterWait("-5", now), 60s);
}

} // namespace
