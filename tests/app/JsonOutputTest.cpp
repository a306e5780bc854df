/*
 * Writes one rank history row under a fixed clock, then has the command print it as JSON and
 * checks the parsed fields.
 */
#include "history/RankHistory.h"
#include "history/RankHistorySink.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace torvane;

namespace {

// Stored text is windows-1252: a JSON document carries each byte as its character, none lost.
TEST(JsonOutput, RankHistoryCarriesWindows1252TextAsItsCharacters) {
    test::TempDir base;
    {
        // The block ends the sink's life before the child process reads the file.
        RankHistorySink sink(RankHistory::fileIn(base.path()),
                             [] { return std::chrono::system_clock::from_time_t(1797500000); });
        // In windows-1252 the bytes E9, 80 and 92 are U+00E9, U+20AC and U+2019. The a is written
        // \x61 because a plain a would be taken into the hex escape before it.
        sink.engineFinished("www.example.com", "caf\xE9 \x80 l\x92\x61rbre",
                            {"Brave", EngineRankResult::Kind::Found, 4, 50, ""});
    }
    const auto result = test::runTorvane({"rank", "history", "--json"}, base.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto rows = nlohmann::json::parse(result.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["phrase"], "caf\u00E9 \u20AC l\u2019arbre");
    EXPECT_EQ(rows[0]["time"], "2026-12-17T09:33:20Z");
    EXPECT_EQ(rows[0]["position"], 4);
    EXPECT_EQ(result.out.back(), '\n');
}

} // namespace
