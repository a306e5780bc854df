#include "site/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(IniFile, MatchesNamesWithoutCaseAndFirstOccurrenceWins) {
    auto ini = IniFile::fromBytes("junk before=1\r\n[Site]\r\nKey=first\r\nKEY=second\r\n"
                                  "[site]\r\nKey=dropped\r\n[Other]\r\nkey =spaced\r\n");
    EXPECT_EQ(ini.readString("SITE", "key", "-"), "first");
    EXPECT_EQ(ini.readString("other", "key", "-"), "-"); // the blank belongs to the key
    EXPECT_EQ(ini.readString("other", "key ", "-"), "spaced");
    EXPECT_EQ(ini.readString("missing", "key", "def"), "def");
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"Site", "Other"}));
}

TEST(IniFile, KeepsValuesUntrimmedAndSkipsEmptyAndEofLines) {
    auto ini = IniFile::fromBytes("[s]\r\n\r\n\x1A\r\na= \"quoted\" ;x \r\n");
    EXPECT_EQ(ini.readString("s", "a", ""), " \"quoted\" ;x ");
    EXPECT_EQ(ini.serialize(), "[s]\r\na= \"quoted\" ;x \r\n\r\n");
}

TEST(IniFile, CutsLinesAt255OnReadAndWrite) {
    const std::string longValue(300, 'v');
    auto ini = IniFile::fromBytes("[s]\r\nk=" + longValue + "\r\n");
    EXPECT_EQ(ini.readString("s", "k", "").size(), 253u);
    ini.writeString("s", "desc", longValue);
    EXPECT_EQ(ini.readString("s", "desc", ""), std::string(250, 'v'));
}

TEST(IniFile, ReplacesInPlaceAppendsNewKeysAndErasesSections) {
    auto ini = IniFile::fromBytes("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");
    EXPECT_FALSE(ini.changed());
    ini.writeString("A", "x", "1");
    EXPECT_FALSE(ini.changed());    // same line: nothing to rewrite
    ini.writeString("A", "X", "9"); // the whole line is replaced, key as written
    ini.writeString("a", "w", "");
    ini.writeString("c", "k", "v");
    ini.eraseSection("B");
    EXPECT_TRUE(ini.changed());
    EXPECT_EQ(ini.serialize(), "[a]\r\nX=9\r\ny=2\r\nw=\r\n\r\n[c]\r\nk=v\r\n\r\n");
}

TEST(IniFile, AcceptsLfAndCrLineEnds) {
    auto lf = IniFile::fromBytes("[s]\nk=v\nj=w");
    auto cr = IniFile::fromBytes("[s]\rk=v\rj=w\r");
    for (IniFile* ini : {&lf, &cr}) {
        EXPECT_EQ(ini->readString("s", "k", ""), "v");
        EXPECT_EQ(ini->readString("s", "j", ""), "w");
    }
}

TEST(IniFile, SavesOnlyWhenChanged) {
    test::TempDir dir;
    dir.write("f.ini", "[s]\nk=v\n"); // not in canonical form: an untouched file stays as it is
    {
        IniFile ini(dir / "f.ini");
        ini.writeString("s", "k", "v");
        ini.save();
    }
    EXPECT_EQ(dir.read("f.ini"), "[s]\nk=v\n");
    IniFile missing(dir / "none.ini");
    missing.save();
    EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

// A save writes what serialize() gives, also when the file goes out in many pieces: untouched
// sections as they were read, the others made anew, in their order.
TEST(IniFile, SaveWritesTheSameBytesAsSerialize) {
    test::TempDir dir;
    std::string file;
    for (int i = 0; i < 300; ++i) {
        // Every third section is not in written form (LF line ends, a blank line inside), so the
        // file does not go out in one run.
        if (i % 3 == 0)
            file += "[lf" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n\nz=1\n";
        else
            file += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n\r\n";
    }
    dir.write("f.ini", file);
    IniFile ini(dir / "f.ini");
    ini.writeString("s151", "k", "changed");
    ini.writeString("new", "k", "v");
    const std::string expected = ini.serialize();
    ASSERT_NE(expected.find("[lf0]\r\nk=0\r\nz=1\r\n\r\n[s1]\r\nk=1\r\n\r\n"), std::string::npos);
    ASSERT_NE(expected.find("[s151]\r\nk=changed\r\n\r\n[s152]"), std::string::npos);
    ASSERT_TRUE(expected.ends_with("[s299]\r\nk=299\r\n\r\n[new]\r\nk=v\r\n\r\n"));
    ini.save();
    EXPECT_EQ(dir.read("f.ini"), expected);
}
