// IndexNow submissions of several POSTs with ParallelRequests above 1, against loopback
// endpoints: the view hears what it hears of one POST at a time, and Cancel ends them all.

#include "indexnow/IndexNowSubmitter.h"
#include "indexnow/SitemapFixtures.h"
#include "support/HttpTestServer.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <set>

using namespace torvane;
using namespace std::chrono_literals;

namespace {

// Everything the view hears, in the order it hears it; the status line aside, which shows what
// is under way now.
class OrderView : public IndexNowView {
public:
    std::vector<std::string> heard;
    void detail(const std::string& text) override { heard.push_back("detail: " + text); }
    void recorded(const std::string& line) override { heard.push_back("line: " + line); }
    void posted(const IndexNowPost& post) override {
        heard.push_back("post: " + post.engine + " " + post.host + " " + std::to_string(post.urls) +
                        " " + std::to_string(post.status) + " " + post.message + " [" +
                        post.endpointReason + "]");
    }
    void notice(const std::string& text) override { heard.push_back("notice: " + text); }
    void progress(int done, int total) override {
        heard.push_back("progress: " + std::to_string(done) + "/" + std::to_string(total));
    }
};

test::TestAnswer answer(int status, std::string body = {}, std::chrono::milliseconds delay = {}) {
    test::TestAnswer made;
    made.status = status;
    made.contentType = "application/json";
    if (delay > 0ms)
        made.pieces = {"", body};
    else if (!body.empty())
        made.pieces = {body};
    made.pieceDelay = delay;
    return made;
}

class IndexNowParallelTest : public ::testing::Test {
protected:
    IndexNowEngine engine(const std::string& name, const std::string& address) {
        return {name, address, "https://" + name + ".example/"};
    }

    IndexNowSummary run(IndexNowJob job, int parallel) {
        job.keys.key = "5f2b0c8e9a7d4e1f8b3c6a2d9e0f1a4b";
        job.parallelRequests = parallel;
        view.heard.clear();
        return submitter.run(job);
    }

    test::TempDir dir;
    test::HttpTestServer server;
    test::ScriptedHost host;
    OrderView view;
    IndexNowSubmitter submitter{host, view};
};

TEST_F(IndexNowParallelTest, FourAtOnceTellWhatOneAtATimeTells) {
    // Several sites, the largest in three POSTs to each engine, and answers of every kind: the
    // shared endpoint takes most after a while (the first POSTs slowest, so later ones are
    // answered first), asks each POST to wait once with a 429, is down for one site (the
    // fallback takes it) and refuses another's key (403: its later POSTs are not sent); one
    // engine refuses everything with a reason, one drops the connection.
    std::mutex mutex;
    std::set<std::string> askedBefore;
    int turn = 0;
    server.answer("/shared", [&](const test::RecordedRequest& request) {
        const auto body = nlohmann::json::parse(request.body);
        const std::string site = body["host"];
        const std::string first = body["urlList"][0];
        std::lock_guard lock(mutex);
        if (site == "down.example")
            return answer(503);
        if (site == "forbidden.example")
            return answer(403, R"({"errorCode":"UserForbiddedToAccessSite","message":"no"})",
                          first.ends_with("/page0") ? 300ms : 0ms);
        if (askedBefore.insert(first).second && site == "small.example") {
            test::TestAnswer limited = answer(429);
            limited.headers = {{"Retry-After", "0"}};
            return limited;
        }
        return answer(200, {}, std::chrono::milliseconds(std::max(0, 200 - 40 * turn++)));
    });
    server.answer("/bing", answer(202, {}, 50ms));
    server.answer("/refuse", answer(422, R"({"errorCode":"InvalidUrl","message":"not yours"})"));

    std::vector<std::string> urls = test::pages("s.example", 25000);
    for (const char* site : {"forbidden.example", "down.example", "small.example"})
        for (const std::string& page : test::pages(site, site[0] == 'f' ? 20001 : 3))
            urls.push_back(page);
    dir.write("sitemap.xml", test::urlset(urls));
    IndexNowJob job;
    job.sitemaps = {(dir / "sitemap.xml").string()};
    job.engines = {
        engine("IndexNow", server.url("/shared")), engine("Refuse", server.url("/refuse")),
        engine("Drop", "http://127.0.0.1:" + std::to_string(server.rawPort()) + "/raw/drop")};
    job.fallback = engine("Microsoft Bing", server.url("/bing"));

    const IndexNowSummary one = run(job, 1);
    const std::vector<std::string> heardOne = view.heard;
    {
        std::lock_guard lock(mutex);
        askedBefore.clear();
        turn = 0;
    }
    const IndexNowSummary four = run(job, 4);

    EXPECT_EQ(view.heard, heardOne);
    EXPECT_EQ(four.posts, one.posts);
    EXPECT_EQ(four.received, one.received);
    EXPECT_EQ(four.failed, one.failed);
    EXPECT_EQ(four.urls, one.urls);
    // The runs did meet every kind of answer.
    const auto heardOf = [&](const std::string& text) {
        return std::count_if(heardOne.begin(), heardOne.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(heardOf("line: Submitted: IndexNow: 10000 URLs of s.example (200 OK)"), 2);
    EXPECT_EQ(heardOf("notice: IndexNow answered 429"), 1);
    EXPECT_EQ(heardOf("line: Submitted: Microsoft Bing: 3 URLs of down.example"), 1);
    EXPECT_EQ(heardOf("[UserForbiddedToAccessSite: no]"), 1);
    EXPECT_EQ(heardOf("line: Failed: IndexNow: 10000 URLs of forbidden.example: not sent: "
                      "IndexNow answered 403 Forbidden to an earlier POST of forbidden.example"),
              1);
    EXPECT_EQ(heardOf("line: Failed: IndexNow: 1 URL of forbidden.example: not sent: "), 1);
    EXPECT_EQ(heardOf("[InvalidUrl: not yours]"), 8);
    EXPECT_EQ(heardOf("line: Failed: Drop: "), 8);
}

TEST_F(IndexNowParallelTest, CancelEndsEveryPostUnderWayAtOnce) {
    dir.write("sitemap.xml", test::urlset(test::pages("s.example", 50000)));
    IndexNowJob job;
    job.sitemaps = {(dir / "sitemap.xml").string()};
    job.engines = {engine("IndexNow", server.url("/stall"))};
    std::chrono::steady_clock::time_point pressed;
    host.onProcessEvents = [&] {
        if (server.requests().size() == 3 && pressed == std::chrono::steady_clock::time_point()) {
            pressed = std::chrono::steady_clock::now();
            submitter.cancel();
        }
    };
    const IndexNowSummary summary = run(job, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 5s); // not the stalls' 10 s
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.posts, 5);
    EXPECT_EQ(summary.received + summary.failed, 0);
    EXPECT_EQ(server.requests().size(), 3u); // none started after Cancel
    EXPECT_EQ(view.heard.back(), "notice: Cancelled.");
    EXPECT_FALSE(submitter.running());
}

} // namespace
