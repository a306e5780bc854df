/*
 * Drives the key, check and submit actions of the indexnow command as a child process, with a
 * local HTTP server playing both the endpoints and the sites that hold key files. A test stores a
 * key, writes engine files, sets the server's answers, runs the command and compares exit code,
 * output and requests. Fixture and child share one settings file, so a key written by either is
 * seen by the other. A path with no answer set gets a 404, which serves as the absent key file or
 * the refusing endpoint. Exit code 1 stands for a failed or partial run, 2 for a usage error.
 */
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <regex>
#include <sys/stat.h>
#include <thread>

using namespace torvane;
using namespace std::chrono_literals;

namespace {

class IndexNowCommandTest : public ::testing::Test {
protected:
    // Tests that write no engine file have nothing else to create the base directory handed to the
    // command.
    void SetUp() override { std::filesystem::create_directories(base()); }

    std::filesystem::path base() const { return dir / "base"; }
    // This path must be the one the child reaches through XDG_CONFIG_HOME in environment(). If the
    // two drift apart, storeKey() writes a key the command never sees.
    SettingsStore settingsStore() const {
        return SettingsStore(dir / "config/Software/Quillon/Torvane.ini");
    }
    // Writes straight to the settings without going through the command, so a test can also store
    // a value that is no valid key.
    void storeKey(const std::string& key) {
        settingsStore().writeString(SettingsStore::kSubkey, "IndexNowKey", key);
    }
    // METHOD=INDEXNOW makes the file usable for submit; one with METHOD=POST is turned down in
    // SubmitRefusesWhatItCannotSend. The path selects which of the server's answers this engine
    // gets.
    void indexNowEngine(const std::string& name, const std::string& path) {
        dir.write("base/data/" + name + ".tvx",
                  "[SITE]\r\nACTION=" + server.url(path) +
                      "\r\nMETHOD=INDEXNOW\r\nURL=https://e.example/\r\n");
    }
    std::map<std::string, std::string> environment() const {
        return {{"XDG_CONFIG_HOME", (dir / "config").string()}};
    }
    test::CommandResult torvane(const std::vector<std::string>& args) {
        return test::runTorvane(args, base(), environment());
    }

    test::TempDir dir;
    test::HttpTestServer server;
};

TEST_F(IndexNowCommandTest, KeyPrintsMakesAndWritesTheKey) {
    const auto unset = torvane({"indexnow", "key"});
    EXPECT_EQ(unset.exitCode, 1);
    EXPECT_EQ(unset.err, "IndexNowKey is not set; torvane indexnow key --new makes one.\n");

    // The test does not create the upload directory itself, so --write has to.
    const auto made = torvane({"indexnow", "key", "--new", "--write", (dir / "upload").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string key = settingsStore().load().indexNowKey;
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(made.out, key + "\n");
    // The file holds the 32 characters alone, while standard output adds a line end.
    EXPECT_EQ(dir.read("upload/" + key + ".txt"), key);

    const auto printed = torvane({"indexnow", "key"});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.out, key + "\n");

    // Replacing a key succeeds but brings a warning, because key files already uploaded hold the
    // old one and no longer match.
    const auto renewed = torvane({"indexnow", "key", "--new"});
    EXPECT_EQ(renewed.exitCode, 0);
    EXPECT_NE(renewed.out, key + "\n");
    EXPECT_NE(renewed.err.find("every site's key file must now hold the new one"),
              std::string::npos);

    // A malformed stored key is a failure of the settings and gives 1, whereas an unknown option
    // or a missing action is a usage error and gives 2.
    storeKey("not a key");
    EXPECT_EQ(torvane({"indexnow", "key", "--write", dir.path().string()}).exitCode, 1);
    EXPECT_EQ(torvane({"indexnow", "key", "--bogus"}).exitCode, 2);
    EXPECT_EQ(torvane({"indexnow"}).exitCode, 2);
}

TEST_F(IndexNowCommandTest, CheckExitsZeroOnlyWhenTheSiteHoldsTheKey) {
    const std::string key = "0123456789abcdef";
    storeKey(key);
    const auto missing = torvane({"indexnow", "check", server.url("/")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "No key file at " + server.url("/" + key + ".txt") +
                               " (151: 404 Not Found): upload " + key +
                               ".txt holding the key there.\n");

    test::TestAnswer file;
    // The key is followed by a newline here, and the file still counts as holding it.
    file.pieces = {key + "\n"};
    server.answer("/" + key + ".txt", file);
    const auto present = torvane({"indexnow", "check", server.url("/")});
    EXPECT_EQ(present.exitCode, 0) << present.err;
    EXPECT_EQ(present.out,
              "The key file at " + server.url("/" + key + ".txt") + " holds the key.\n");

    EXPECT_EQ(torvane({"indexnow", "check"}).exitCode, 2);
}

TEST_F(IndexNowCommandTest, SubmitPrintsALinePerPostAndExitsByTheirOutcome) {
    storeKey("0123456789abcdef");
    indexNowEngine("IndexNow", "/indexnow");
    indexNowEngine("Yandex", "/yandex");
    test::TestAnswer accepted;
    accepted.status = 202;
    server.answer("/indexnow", accepted);

    // --url takes several addresses and may be repeated. A POST carries the URLs of one host, so
    // three addresses on two hosts make two POSTs. Without --engines only IndexNow is used,
    // although Yandex has an engine file too.
    const auto sent = torvane({"indexnow", "submit", "--url", "https://s.example/",
                               "https://s.example/b", "--url", "http://t.example/"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(sent.out, "Submitted: IndexNow: 2 URLs of s.example (202 Accepted)\n"
                        "Submitted: IndexNow: 1 URL of t.example (202 Accepted)\n"
                        "Summary: 2 of 2 POSTs received, 0 failed; 3 URLs of 2 hosts.\n");

    // /yandex has no answer set and so returns 404. That one refusal is enough for exit code 1,
    // even though IndexNow accepts the same URL.
    const auto refused = torvane(
        {"indexnow", "submit", "--url", "https://s.example/", "--engines", "IndexNow,Yandex"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("Failed: Yandex: 1 URL of s.example: 151: 404 Not Found; the "
                               "endpoint said: \"Not here.\"\n"),
              std::string::npos)
        << refused.out;
}

// The document as the README shows it: a record per POST and the summary, nothing else on
// standard output.
TEST_F(IndexNowCommandTest, SubmitJsonHasARecordPerPostAndTheSummary) {
    storeKey("0123456789abcdef");
    indexNowEngine("IndexNow", "/indexnow");
    indexNowEngine("Yandex", "/yandex");
    test::TestAnswer accepted;
    accepted.status = 202;
    server.answer("/indexnow", accepted);

    const auto result = torvane({"indexnow", "submit", "--url", "https://s.example/caf\xC3\xA9",
                                 "--engines", "IndexNow,Yandex", "--json"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Summary: 1 of 2 POSTs received, 1 failed"), std::string::npos)
        << result.err;
    const auto document = nlohmann::json::parse(result.out);
    ASSERT_EQ(document["posts"].size(), 2u) << result.out;
    // Looks a record up by engine name, so the test does not depend on the order of the posts.
    // ADD_FAILURE is used because the ASSERT macros return without a value, which a lambda
    // returning one does not allow.
    const auto post = [&document](const std::string& engine) {
        for (const auto& each : document["posts"])
            if (each["engine"] == engine)
                return each;
        ADD_FAILURE() << "no POST to " << engine;
        return nlohmann::json::object();
    };
    const auto received = post("IndexNow");
    EXPECT_EQ(received["host"], "s.example");
    EXPECT_EQ(received["urls"], 1);
    EXPECT_EQ(received["outcome"], "received");
    EXPECT_EQ(received["statusCode"], 202);
    EXPECT_EQ(received["status"], "202 Accepted");
    EXPECT_EQ(received["endpointReason"], "");
    EXPECT_TRUE(std::regex_match(received["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    const auto refused = post("Yandex");
    EXPECT_EQ(refused["outcome"], "failed");
    EXPECT_EQ(refused["statusCode"], 404);
    EXPECT_EQ(refused["endpointReason"], "Not here.");
    EXPECT_TRUE(refused["status"].get<std::string>().starts_with("151: 404 Not Found"));
    // Compared as a whole, so a counter added to the summary or dropped from it fails the test.
    // urls is 1 beside 2 posts because an address counts once, however many engines it goes to.
    const nlohmann::json summary = {
        {"posts", 2},         {"received", 1},    {"failed", 1},
        {"urls", 1},          {"hosts", 1},       {"skipped", 0},
        {"sitemapErrors", 0}, {"sitemapsCut", 0}, {"outsideKeyFolder", 0},
        {"cancelled", false}};
    EXPECT_EQ(document["summary"], summary);
}

TEST_F(IndexNowCommandTest, SubmitRefusesWhatItCannotSend) {
    indexNowEngine("IndexNow", "/indexnow");
    dir.write("base/data/Form.tvx", "[SITE]\r\nACTION=http://f.example/\r\nMETHOD=POST\r\n");
    // No key is stored in this test. The four cases with exit code 2 therefore show that arguments
    // and engine files are checked before the key; only the last case, whose arguments are valid,
    // gets as far as the missing key and exits with 1.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err; // the start of standard error
    } cases[] = {
        {{"indexnow", "submit"}, 2, "torvane indexnow: submit needs --url"},
        {{"indexnow", "submit", "--url", "s.example"},
         2,
         "torvane indexnow: 's.example' is not an http or https address."},
        {{"indexnow", "submit", "--url", "https://s.example/", "--engines", "Absent"},
         2,
         "torvane indexnow: Data file for Absent missing."},
        {{"indexnow", "submit", "--url", "https://s.example/", "--engines", "Form"},
         2,
         "torvane indexnow: Form is not an IndexNow engine"},
        {{"indexnow", "submit", "--url", "https://s.example/"}, 1, "IndexNowKey is not set"},
    };
    for (const auto& c : cases) {
        const auto result = torvane(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back();
        EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
    }
    // The IndexNow engine points at a running server, so an empty list shows that each case
    // stopped before sending.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(IndexNowCommandTest, CtrlCEndsTheRetryAfterWaitAtOnce) {
    storeKey("0123456789abcdef");
    indexNowEngine("IndexNow", "/indexnow");
    test::TestAnswer busy;
    busy.status = 429;
    busy.headers = {{"Retry-After", "600"}};
    server.answer("/indexnow", busy);
    // Started directly and not through torvane(), which hands back a finished result and leaves no
    // moment to send a signal.
    test::ChildProcess child(TORVANE_BINARY, {"indexnow", "submit", "--url", "https://s.example/"},
                             base(), environment());
    // Polls for up to about 5 seconds, 500 times 10 ms. The signal must come after the wait is
    // announced; sent sooner, it would interrupt an earlier stage and prove nothing about the
    // wait.
    for (int i = 0; i < 500 && child.errors().find("trying again") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(child.errors().find("trying again in 600 seconds"), std::string::npos);

    const auto pressed = std::chrono::steady_clock::now();
    child.signal(SIGINT);
    // 130 is 128 plus 2, the number of SIGINT, as shells report it. The 5 seconds only bound a
    // hang; the next check is the strict one, under a second against the 600 announced.
    EXPECT_EQ(child.wait(5s), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
    // The interrupted wait must not end in another attempt, so the first POST stays the only one.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(IndexNowCommandTest, SitemapsSayWhatTheyWereReadAsAndWhatCameShort) {
    storeKey("0123456789abcdef");
    indexNowEngine("IndexNow", "/indexnow");
    test::TestAnswer accepted;
    accepted.status = 202;
    server.answer("/indexnow", accepted);
    dir.write("feed.xml", "<rss version=\"2.0\"><channel><item><link>https://s.example/a</link>"
                          "</item><item><link>https://s.example/b</link></item></channel></rss>");
    const auto feed =
        torvane({"indexnow", "submit", "--verbose", "--sitemap", (dir / "feed.xml").string()});
    EXPECT_EQ(feed.exitCode, 0) << feed.err;
    EXPECT_EQ(feed.err, "Sitemap " + (dir / "feed.xml").string() + ": RSS 2.0 feed, 2 entries.\n");
    // Without --verbose the same feed leaves standard error empty: what a sitemap was read as is
    // extra detail, not a warning.
    EXPECT_EQ(torvane({"indexnow", "submit", "--sitemap", (dir / "feed.xml").string()}).err, "");

    // A file cut short: what closed before the cut goes out, and the exit status says so.
    dir.write("cut.xml", "<?xml version=\"1.0\"?>\n<urlset "
                         "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                         "<url><loc>https://s.example/c</loc></url>\n<url><loc>https://s.exa");
    const auto cut = torvane({"indexnow", "submit", "--sitemap", (dir / "cut.xml").string()});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.out.find("Submitted: IndexNow: 1 URL of s.example (202 Accepted)"),
              std::string::npos);
    EXPECT_NE(cut.err.find("is cut short at line 4: only what closed before the cut is taken "
                           "(1 entry)"),
              std::string::npos)
        << cut.err;

    // A pipe would hold the command for ever: it is refused at once.
    const auto fifo = dir / "pipe.xml";
    // Nothing opens the other end, so an ordinary open for reading would block here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto piped = torvane({"indexnow", "submit", "--sitemap", fifo.string()});
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_NE(piped.err.find("is not a regular file"), std::string::npos) << piped.err;
    EXPECT_NE(piped.err.find("Nothing to submit: 1 sitemap could not be read."), std::string::npos);
}

TEST_F(IndexNowCommandTest, CheckTakesSeveralSitesAndTheSitesOfASitemap) {
    const std::string key = "0123456789abcdef";
    storeKey(key);
    test::TestAnswer file;
    file.pieces = {key};
    server.answer("/" + key + ".txt", file);
    const std::string port = std::to_string(server.port());
    dir.write("map.txt", "http://127.0.0.1:" + port + "/a\nhttp://localhost:" + port +
                             "/b\nhttp://127.0.0.1:" + port + "/c\n");
    const auto checked =
        torvane({"indexnow", "check", server.url("/"), "--sitemap", (dir / "map.txt").string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "The key file at " + server.url("/" + key + ".txt") +
                               " holds the key.\nThe key file at http://localhost:" + port + "/" +
                               key + ".txt holds the key.\n");
    // One site that fails the check makes the exit code 1, though the other holds the key.
    EXPECT_EQ(torvane({"indexnow", "check", server.url("/"), "http://127.0.0.1:1/"}).exitCode, 1);
    EXPECT_EQ(torvane({"indexnow", "check"}).exitCode, 2);
}

} // namespace
