/*
 * Runs `update` in a child process against a local FTP server and checks the files it stores, its
 * output on both streams and its exit status. The program learns the server's address and login
 * from data/hosts.tvx, which the fixture writes before each test. Files put on the server are then
 * fetched into the same data folder, where hosts.tvx itself may be replaced. The tests follow
 * complete runs, broken transfers, a refused login and an interrupted download, and check that an
 * old file survives until its replacement is complete.
 */
#include "support/ChildProcess.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

#include <csignal>
#include <thread>

using namespace torvane;
using namespace std::chrono_literals;
using test::FtpTestServer;

namespace {

class UpdateCommandTest : public ::testing::Test {
protected:
    // The default argument gives TEST_F the constructor without arguments that it needs, while a
    // derived fixture can still choose another speed. The server is built before the body runs,
    // because hostsSection() describes that running server.
    explicit UpdateCommandTest(FtpTestServer::Speed speed = FtpTestServer::Speed::Normal)
        : server(speed) {
        base.write("data/hosts.tvx",
                   "[Templates]\r\nLycos=www.lycos.com\r\n\r\n" + server.hostsSection());
    }

    test::TempDir base;
    FtpTestServer server;
};

TEST_F(UpdateCommandTest, DownloadsPrintingALinePerFileTheSummaryAndTheTraceOnlyWhenVerbose) {
    server.put("categories.tvx", "Miscellaneous\r\n");
    server.put("sites.tvx", "Excite\r\n");
    base.write("data/sites.tvx", "old\r\n");

    const auto result = test::runTorvane({"update"}, base.path());
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(base.read("data/categories.tvx"), "Miscellaneous\r\n");
    EXPECT_EQ(base.read("data/sites.tvx"), "Excite\r\n");
    // The sizes count both line-end bytes: 13 letters and CR LF make 15, 6 letters and CR LF make
    // 8.
    EXPECT_EQ(result.out, "Updated: categories.tvx (15 bytes)\nUpdated: sites.tvx (8 bytes)\n");
    // Only the start and the end of the summary are compared; the part between them is left open.
    EXPECT_TRUE(result.err.starts_with("2 updated, 0 not downloaded, 0 failed of 2 files listed; "))
        << result.err;
    EXPECT_TRUE(result.err.ends_with("; into " + (base / "data").string() + "\n")) << result.err;

    // The trace goes to standard error, the password masked and without libcurl's remarks on
    // its own memory ("Found bundle for host: 0x...").
    const auto verbose = test::runTorvane({"update", "--verbose"}, base.path());
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    // The second run reports the same files with the same sizes, so files that are already up to
    // date are fetched and listed again.
    EXPECT_EQ(verbose.out, result.out);
    EXPECT_TRUE(verbose.err.starts_with("Loading Winsock\nlibcurl/")) << verbose.err;
    // The leading line break in each pattern ties it to the start of a line, so the same words
    // inside another message do not count.
    for (const char* line : {"\nCLIENT: RETR categories.tvx\n", "\nCLIENT: PASS ****\n",
                             "\nCLIENT: QUIT\n", "\nINFO: "})
        EXPECT_NE(verbose.err.find(line), std::string::npos) << line << "\n" << verbose.err;
    EXPECT_EQ(verbose.err.find(FtpTestServer::kPassword), std::string::npos);
    // Four or more hexadecimal digits after 0x are taken for a memory address; shorter numbers may
    // appear in the trace.
    EXPECT_FALSE(std::regex_search(verbose.err, std::regex("0x[0-9a-fA-F]{4,}"))) << verbose.err;

    // With --quiet a successful run is silent on both streams, so only the exit status reports it.
    const auto quiet = test::runTorvane({"update", "--quiet"}, base.path());
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
}

// The document as the README shows it: the files, then the summary.
TEST_F(UpdateCommandTest, JsonListsEachFileWithItsOutcomeAndTheSummary) {
    server.put("categories.tvx", "Miscellaneous\r\n");
    std::filesystem::create_directory(server.root() / "folder"); // listed, nothing to fetch
    const auto result = test::runTorvane({"update", "--json"}, base.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto document = nlohmann::json::parse(result.out);
    ASSERT_EQ(document["files"].size(), 2u) << result.out;
    const auto& updated = document["files"][0];
    EXPECT_EQ(updated["name"], "categories.tvx");
    EXPECT_EQ(updated["outcome"], "updated");
    EXPECT_EQ(updated["bytes"], 15);
    EXPECT_EQ(updated["status"], "");
    EXPECT_TRUE(std::regex_match(updated["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    const auto& gone = document["files"][1];
    // An entry that cannot be fetched is no failure: the exit status above is 0 and the failed
    // count below stays 0. Its size is null rather than 0, which would look like an empty file.
    EXPECT_EQ(gone["outcome"], "not downloaded");
    EXPECT_TRUE(gone["bytes"].is_null());
    EXPECT_FALSE(gone["status"].get<std::string>().empty());
    const auto& summary = document["summary"];
    EXPECT_EQ(summary["listed"], 2);
    EXPECT_EQ(summary["updated"], 1);
    EXPECT_EQ(summary["notDownloaded"], 1);
    EXPECT_EQ(summary["failed"], 0);
    EXPECT_EQ(summary["ending"], "completed");
    EXPECT_EQ(summary["dataFolder"], (base / "data").string());
    EXPECT_TRUE(summary["seconds"].is_number_integer());
}

TEST_F(UpdateCommandTest, AServedHostsFileCannotMoveTheNextUpdateElsewhere) {
    server.put("hosts.tvx", "[Update]\r\nHost=127.0.0.1:1\r\nUser=evil\r\nPassword=x\r\n\r\n"
                            "[Templates]\r\nLycos=new.lycos.example\r\n\r\n");
    // The first run stores a served hosts.tvx that names another host and login. The second can
    // succeed only if the local [Update] section was kept, so a single run would prove nothing.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto result = test::runTorvane({"update"}, base.path());
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        // The size is read from the stored file, not from the text served, since the two differ
        // once the local section is kept.
        EXPECT_EQ(result.out,
                  "Updated: hosts.tvx (" +
                      std::to_string(std::filesystem::file_size(base / "data/hosts.tvx")) +
                      " bytes)\n");
    }
    // The rest of the served file is taken over: the [Templates] entry has its new value.
    EXPECT_NE(base.read("data/hosts.tvx").find("Lycos=new.lycos.example"), std::string::npos);
}

TEST_F(UpdateCommandTest, FailuresEndWithStatusOne) {
    server.put("a.tvx", "a\r\n");
    server.put("broken.tvx", std::string(100000, 'x'));

    const auto brokenDownload = test::runTorvane({"update"}, base.path());
    EXPECT_EQ(brokenDownload.exitCode, 1);
    // 18 is libcurl's code for a partial file: the transfer ended before all the announced bytes
    // came. a.tvx was finished earlier and is kept.
    EXPECT_TRUE(brokenDownload.err.starts_with("Error: 18: ")) << brokenDownload.err;
    EXPECT_EQ(brokenDownload.out, "Updated: a.tvx (3 bytes)\nFailed: broken.tvx\n");
    EXPECT_EQ(base.read("data/a.tvx"), "a\r\n");

    // Replaces the fixture's hosts.tvx with the same server and a password it does not accept. 67
    // is libcurl's code for a denied login, which comes before any file is listed, so standard
    // output stays empty.
    base.write("data/hosts.tvx",
               "[Update]\r\nHost=" + server.address() + "\r\nUser=torvane\r\nPassword=wrong\r\n");
    const auto wrongPassword = test::runTorvane({"update", "--verbose"}, base.path());
    EXPECT_EQ(wrongPassword.exitCode, 1);
    EXPECT_NE(wrongPassword.err.find("\nEXCEPTION: 67: "), std::string::npos);
    EXPECT_NE(wrongPassword.err.find("\nError: The data update failed: 67: "), std::string::npos)
        << wrongPassword.err;
    EXPECT_EQ(wrongPassword.out, "");

    const auto usage = test::runTorvane({"update", "--now"}, base.path());
    EXPECT_EQ(usage.exitCode, 2);
}

// The speed has to go through the constructor, because the base fixture has already built its
// server by the time SetUp() or a test body runs.
class SlowUpdateCommandTest : public UpdateCommandTest {
protected:
    SlowUpdateCommandTest() : UpdateCommandTest(FtpTestServer::Speed::Slow) {}
};

TEST_F(SlowUpdateCommandTest, CtrlCAbandonsTheDownloadAndKeepsTheOldFile) {
    // One mebibyte at the slow speed keeps the transfer going long enough for the signal to arrive
    // in the middle of it.
    server.put("slow.tvx", std::string(1024 * 1024, 's'));
    base.write("data/slow.tvx", "old\r\n");

    test::ChildProcess child(TORVANE_BINARY, {"update", "--verbose"}, base.path());
    // Waits up to 5 seconds for the trace to report a transfer, which is why --verbose is used:
    // the signal must hit a download that has begun.
    for (int i = 0; i < 500 && child.errors().find("TRANSFER: ") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(child.errors().find("TRANSFER: "), std::string::npos) << child.errors();

    const auto pressed = std::chrono::steady_clock::now();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(5s), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
    // The old content is still there, so the new data does not go straight into the final file.
    EXPECT_EQ(base.read("data/slow.tvx"), "old\r\n");
    // Counting the entries catches a leftover part file under whatever name it may have.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(base / "data"))
        ++files;
    EXPECT_EQ(files, 2u) << "hosts.tvx and slow.tvx, no half file";
    // The connection is dropped without the closing FTP command, so leaving does not depend on an
    // answer from the slow server.
    EXPECT_EQ(child.errors().find("CLIENT: QUIT"), std::string::npos);
}

} // namespace
