#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

class IndexNowCommandTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(base()); }

    std::filesystem::path base() const { return dir / "base"; }
    SettingsStore settingsStore() const {
        return SettingsStore(dir / "config/Software/Quillon/Torvane.ini");
    }
    void storeKey(const std::string& key) {
        settingsStore().writeString(SettingsStore::kSubkey, "IndexNowKey", key);
    }
    test::CommandResult torvane(const std::vector<std::string>& args) {
        return test::runTorvane(args, base(), {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    }

    test::TempDir dir;
    test::HttpTestServer server;
};

TEST_F(IndexNowCommandTest, KeyPrintsMakesAndWritesTheKey) {
    const auto unset = torvane({"indexnow", "key"});
    EXPECT_EQ(unset.exitCode, 1);
    EXPECT_EQ(unset.err, "IndexNowKey is not set; torvane indexnow key --new makes one.\n");

    const auto made = torvane({"indexnow", "key", "--new", "--write", (dir / "upload").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string key = settingsStore().load().indexNowKey;
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(made.out, key + "\n");
    EXPECT_EQ(dir.read("upload/" + key + ".txt"), key);

    const auto printed = torvane({"indexnow", "key"});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.out, key + "\n");

    const auto renewed = torvane({"indexnow", "key", "--new"});
    EXPECT_EQ(renewed.exitCode, 0);
    EXPECT_NE(renewed.out, key + "\n");
    EXPECT_NE(renewed.err.find("every site's key file must now hold the new one"),
              std::string::npos);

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
    file.pieces = {key + "\n"};
    server.answer("/" + key + ".txt", file);
    const auto present = torvane({"indexnow", "check", server.url("/")});
    EXPECT_EQ(present.exitCode, 0) << present.err;
    EXPECT_EQ(present.out,
              "The key file at " + server.url("/" + key + ".txt") + " holds the key.\n");

    EXPECT_EQ(torvane({"indexnow", "check"}).exitCode, 2);
}

} // namespace
