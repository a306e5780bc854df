#include "site/LineList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;
using Entries = std::vector<std::string>;

TEST(LineList, SplitsAtEveryKindOfLineEnd) {
    const struct {
        std::string text;
        Entries entries;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},             // no final line end
        {"a\rb\r", {"a", "b"}},           // lone CRs
        {"\r\n\r\nx\r\n", {"", "", "x"}}, // empty lines are entries
        {"a\n\rb", {"a", "", "b"}},       // LF then CR: two line ends
        {"a\r\r\nb", {"a", "", "b"}},     // CR then CR LF
    };
    for (const auto& c : cases) {
        const LineList lines = splitLines(c.text);
        EXPECT_EQ(lines, c.entries) << testing::PrintToString(c.text);
        EXPECT_EQ(lines.strings(), c.entries);
    }
}

TEST(LineList, EditedListsWriteEachEntryWithCrLf) {
    test::TempDir dir;
    const auto file = dir / "list.tvx";
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        // A last line without a line end: the new entry does not join it.
        {"one\r\ntwo", "two\r\nnew\r\n"},
        {"one\ntwo\n", "two\r\nnew\r\n"},
        {"one\r", "new\r\n"},
        {"", "new\r\n"},
    };
    for (const auto& c : cases) {
        LineList lines = splitLines(c.text);
        if (!lines.empty())
            lines.erase(0);
        lines.append("new");
        writeLineList(file, lines);
        EXPECT_EQ(dir.read("list.tvx"), c.written) << testing::PrintToString(c.text);
    }

    // An entry holding a line break stays one entry until it is written and read back.
    LineList lines = splitLines("a\r\nb\r\nc\r\n");
    lines.append("x\ny");
    lines.erase(1);
    EXPECT_EQ(lines, (Entries{"a", "c", "x\ny"}));
    writeLineList(file, lines);
    EXPECT_EQ(dir.read("list.tvx"), "a\r\nc\r\nx\ny\r\n");
    EXPECT_EQ(*readLineList(file), (Entries{"a", "c", "x", "y"}));
    EXPECT_FALSE(readLineList(dir / "missing.tvx"));
}
