#include "history/RankHistory.h"
#include "history/RankHistorySink.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Arguments come in the terminal's UTF-8 and are kept as windows-1252; output goes back as UTF-8.
class TerminalTextTest : public ::testing::Test {
protected:
    test::CommandResult torvane(const std::vector<std::string>& args,
                                const std::string& locale = "C.UTF-8") {
        return test::runTorvane(
            args, base.path(),
            {{"XDG_CONFIG_HOME", (base / "config").string()}, {"LC_ALL", locale}});
    }
    std::string storedGoldName() {
        const std::string file = base.read("config/Software/Quillon/Torvane.ini");
        const size_t at = file.find("GoldName=");
        return at == std::string::npos ? "" : file.substr(at + 9, file.find('\r', at) - at - 9);
    }

    test::TempDir base;
};

TEST_F(TerminalTextTest, ArgumentsBecomeWindows1252AndComeBackAsUtf8) {
    struct Case {
        std::string typed;  // UTF-8
        std::string stored; // windows-1252
        std::string shown = typed;
    };
    for (const Case& c : std::vector<Case>{{"Caf\u00E9", "Caf\xE9"},
                                           {"10 \u20AC", "10 \x80"},
                                           {"l\u2019\u00E9t\u00E9", "l\x92\xE9t\xE9"},
                                           {"plain", "plain"},
                                           // A byte windows-1252 leaves undefined would be a
                                           // C1 control on the terminal.
                                           {"a\u009Db",
                                            "a\x9D"
                                            "b",
                                            "a\\x9Db"}}) {
        SCOPED_TRACE(c.typed);
        const auto set = torvane({"settings", "GoldName", c.typed});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        EXPECT_EQ(storedGoldName(), c.stored);
        const auto shown = torvane({"settings", "GoldName"});
        EXPECT_EQ(shown.out, c.shown + "\n");
        // A terminal of another code set gets the bytes as kept (the undefined ones escaped).
        if (c.shown == c.typed) {
            EXPECT_EQ(torvane({"settings", "GoldName"}, "en_US.ISO-8859-1").out, c.stored + "\n");
        }
    }
}

TEST_F(TerminalTextTest, ACharacterWindows1252CannotHoldIsRefusedByName) {
    ASSERT_EQ(torvane({"settings", "GoldName", "kept"}).exitCode, 0);
    for (const auto& [typed, named] : std::vector<std::pair<std::string, std::string>>{
             {"\u0141\u00F3d\u017A", "'\u0141' (U+0141)"},
             {"smile \U0001F600", "'\U0001F600' (U+1F600)"}}) {
        SCOPED_TRACE(typed);
        const auto result = torvane({"settings", "GoldName", typed});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.starts_with("torvane settings: VALUE: " + named +
                                           " is not a character of windows-1252"))
            << result.err;
        EXPECT_EQ(storedGoldName(), "kept");
    }
    // In a C locale the terminal is taken to be UTF-8, as cron and systemd start commands.
    EXPECT_EQ(torvane({"settings", "GoldName", "\u00E9t\u00E9"}, "C").exitCode, 0);
    EXPECT_EQ(storedGoldName(), "\xE9t\xE9");
}

// A path keeps its bytes: the file is made under the name typed.
TEST_F(TerminalTextTest, FilePathsKeepTheirBytes) {
    {
        RankHistorySink sink(RankHistory::fileIn(base.path()),
                             [] { return std::chrono::system_clock::from_time_t(1797500000); });
        sink.engineFinished("www.example.com", "caf\xE9",
                            {"Brave", EngineRankResult::Kind::Found, 4, 50, ""});
    }
    const auto result = torvane({"rank", "history", "--svg", "r\u00E9sum\u00E9.svg"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(base / "r\u00E9sum\u00E9.svg"));
    EXPECT_NE(result.out.find("  caf\u00E9  Brave  4\n"), std::string::npos) << result.out;
}

} // namespace
