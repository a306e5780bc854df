#include "support/ChildProcess.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace torvane;
using namespace std::chrono_literals;
using test::FtpTestServer;

namespace {

class UpdateCommandTest : public ::testing::Test {
protected:
    explicit UpdateCommandTest(FtpTestServer::Speed speed = FtpTestServer::Speed::Normal)
        : server(speed) {
        base.write("data/hosts.tvx",
                   "[Templates]\r\nLycos=www.lycos.com\r\n\r\n" + server.hostsSection());
    }

    test::TempDir base;
    FtpTestServer server;
};

TEST_F(UpdateCommandTest, DownloadsPrintingTheTraceAndTheCounters) {
    server.put("categories.tvx", "Miscellaneous\r\n");
    server.put("sites.tvx", "Excite\r\n");
    base.write("data/sites.tvx", "old\r\n");

    const auto result = test::runTorvane({"update"}, base.path());
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(base.read("data/categories.tvx"), "Miscellaneous\r\n");
    EXPECT_EQ(base.read("data/sites.tvx"), "Excite\r\n");

    EXPECT_TRUE(result.out.starts_with("Loading Winsock\nlibcurl/")) << result.out;
    EXPECT_NE(result.out.find("\nCLIENT: RETR categories.tvx\n"), std::string::npos);
    const size_t first = result.out.find("\n1 of 2\n");
    const size_t second = result.out.find("\n2 of 2\n");
    EXPECT_NE(first, std::string::npos) << result.out;
    EXPECT_LT(first, second);
    EXPECT_NE(result.out.find("\nCLIENT: QUIT\n"), std::string::npos);
    EXPECT_TRUE(result.out.ends_with("\nDatafile Update Complete\n")) << result.out;
    EXPECT_EQ(result.out.find(FtpTestServer::kPassword), std::string::npos);
    EXPECT_EQ(result.err, "");
}

TEST_F(UpdateCommandTest, AServedHostsFileCannotMoveTheNextUpdateElsewhere) {
    server.put("hosts.tvx", "[Update]\r\nHost=127.0.0.1:1\r\nUser=evil\r\nPassword=x\r\n\r\n"
                            "[Templates]\r\nLycos=new.lycos.example\r\n\r\n");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto result = test::runTorvane({"update"}, base.path());
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("\nCLIENT: USER torvane\n"), std::string::npos) << result.out;
    }
    EXPECT_NE(base.read("data/hosts.tvx").find("Lycos=new.lycos.example"), std::string::npos);
}

TEST_F(UpdateCommandTest, FailuresEndWithStatusOne) {
    server.put("a.tvx", "a\r\n");
    server.put("broken.tvx", std::string(100000, 'x'));

    const auto brokenDownload = test::runTorvane({"update"}, base.path());
    EXPECT_EQ(brokenDownload.exitCode, 1);
    EXPECT_TRUE(brokenDownload.err.starts_with("Error: 18: ")) << brokenDownload.err;
    EXPECT_EQ(brokenDownload.out.find("Datafile Update Complete"), std::string::npos);
    EXPECT_EQ(base.read("data/a.tvx"), "a\r\n");

    base.write("data/hosts.tvx",
               "[Update]\r\nHost=" + server.address() + "\r\nUser=torvane\r\nPassword=wrong\r\n");
    const auto wrongPassword = test::runTorvane({"update"}, base.path());
    EXPECT_EQ(wrongPassword.exitCode, 1);
    EXPECT_NE(wrongPassword.out.find("\nEXCEPTION: 67: "), std::string::npos);
    EXPECT_TRUE(wrongPassword.err.starts_with("Error: The data update failed: 67: "))
        << wrongPassword.err;
    EXPECT_EQ(wrongPassword.out.find("Datafile Update Complete"), std::string::npos);

    const auto usage = test::runTorvane({"update", "--now"}, base.path());
    EXPECT_EQ(usage.exitCode, 2);
}

class SlowUpdateCommandTest : public UpdateCommandTest {
protected:
    SlowUpdateCommandTest() : UpdateCommandTest(FtpTestServer::Speed::Slow) {}
};

TEST_F(SlowUpdateCommandTest, CtrlCAbandonsTheDownloadAndKeepsTheOldFile) {
    server.put("slow.tvx", std::string(1024 * 1024, 's'));
    base.write("data/slow.tvx", "old\r\n");

    test::ChildProcess child(TORVANE_BINARY, {"update"}, base.path());
    for (int i = 0; i < 500 && child.output().find("TRANSFER: ") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(child.output().find("TRANSFER: "), std::string::npos) << child.output();

    const auto pressed = std::chrono::steady_clock::now();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(5s), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
    EXPECT_EQ(base.read("data/slow.tvx"), "old\r\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(base / "data"))
        ++files;
    EXPECT_EQ(files, 2u) << "hosts.tvx and slow.tvx, no half file";
    EXPECT_EQ(child.output().find("CLIENT: QUIT"), std::string::npos);
}

} // namespace
