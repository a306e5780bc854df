/*
 * Checks how named address lists are kept on disk: an index file with the names in order of first
 * save, and one .tvb file per list with an address on each line. Each test has its own temporary
 * folder. Several compare raw bytes as well as results, so a format change is caught even when
 * save and load still agree with each other.
 */
#include "batch/BatchLists.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::TempDir;
using Entries = std::vector<std::string>;

TEST(BatchLists, SaveWritesTheIndexOnceAndTheListFileWithCrLf) {
    TempDir base;
    BatchLists lists(base.path());
    EXPECT_FALSE(lists.indexExists());
    EXPECT_TRUE(lists.names().empty());

    lists.save("weekly", {"http://a.example/", "http://b.example/"});
    lists.save("daily", {"http://c.example/"});
    lists.save("weekly", {"http://d.example/"}); // same name: file replaced, index unchanged

    EXPECT_TRUE(lists.indexExists());
    // The index keeps the order of first save, not the alphabet, and saving "weekly" again neither
    // moves nor repeats it.
    EXPECT_EQ(base.read("sites/tvxbatch.tvx"), "weekly\r\ndaily\r\n");
    EXPECT_EQ(base.read("sites/weekly.tvb"), "http://d.example/\r\n");
    EXPECT_EQ(base.read("sites/daily.tvb"), "http://c.example/\r\n");
    EXPECT_EQ(lists.load("daily"), (Entries{"http://c.example/"}));
}

TEST(BatchLists, NamesDifferingInCaseAreSeparateLists) {
    TempDir base;
    BatchLists lists(base.path());
    lists.save("List", {"http://a.example/"});
    lists.save("list", {"http://b.example/"});
    // Only the names are checked: on a file system that ignores case both lists would share one
    // file.
    EXPECT_EQ(lists.names(), (Entries{"List", "list"}));
}

TEST(BatchLists, LoadTakesTheFileAsItIs) {
    TempDir base;
    base.write("sites/tvxbatch.tvx", "mixed\r\n");
    // Mixes both line endings, a blank line, a duplicate and a last line without an ending. Load
    // must keep all four entries in file order, since it neither sorts nor filters.
    base.write("sites/mixed.tvb", "http://b.example/\r\n\r\nhttp://a.example/\nhttp://a.example/");
    EXPECT_EQ(BatchLists(base.path()).load("mixed"),
              (Entries{"http://b.example/", "", "http://a.example/", "http://a.example/"}));
}

TEST(BatchLists, LoadingAMissingListThrowsANamedError) {
    TempDir base;
    base.write("sites/tvxbatch.tvx", "gone\r\n");
    try {
        BatchLists(base.path()).load("gone");
        FAIL() << "a missing list file must not read as an empty list";
    } catch (const BatchListError& error) {
        EXPECT_NE(std::string(error.what()).find("gone.tvb"), std::string::npos) << error.what();
    }
}

TEST(BatchLists, RefusesNamesThatCouldLeaveTheSitesFolder) {
    TempDir base;
    base.write("sites/tvxbatch.tvx", "kept\r\n");
    BatchLists lists(base.path());
    // The length is given because a string built from the bare literal would stop at the NUL and
    // hold only "a".
    const std::string withNul("a\0b", 3);
    for (const std::string& name : {std::string("../escape"), std::string("a/b"),
                                    std::string("..\\up"), std::string("two\r\nlines"), withNul}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(BatchLists::nameProblem(name).has_value());
        // Save and load must each refuse the name, because either could be the first call to turn
        // it into a path.
        EXPECT_THROW(lists.save(name, {"http://x.example/"}), BatchListError);
        EXPECT_THROW(lists.load(name), BatchListError);
    }
    // Nothing was written: the index is as it was and no list file appeared anywhere.
    EXPECT_EQ(base.read("sites/tvxbatch.tvx"), "kept\r\n");
    // This is where "sites/../escape.tvb" would land.
    EXPECT_FALSE(std::filesystem::exists(base / "escape.tvb"));
    EXPECT_FALSE(std::filesystem::exists(base / "sites/a"));
    // Dots are allowed because they separate nothing: with the extension added, ".." becomes the
    // file name "...tvb", still inside the folder.
    for (const char* name : {"weekly", "My sites 2.0", ".hidden", "a.b", "a..b", "..", ""})
        EXPECT_FALSE(BatchLists::nameProblem(name).has_value()) << name;
    // An empty name saves the list as "sites/.tvb", which the load reaches with an empty name.
    lists.save("", {"http://x.example/"});
    EXPECT_EQ(base.read("sites/.tvb"), "http://x.example/\r\n");
    EXPECT_EQ(lists.load(""), (std::vector<std::string>{"http://x.example/"}));
    // The empty name adds no blank line to the index.
    EXPECT_EQ(base.read("sites/tvxbatch.tvx"), "kept\r\n");
}

TEST(BatchLists, RemoveTakesTheNameOutOfTheIndexThenTheFile) {
    TempDir base;
    BatchLists lists(base.path());
    lists.save("weekly", {"http://a.example/"});
    lists.save("daily", {"http://c.example/"});
    lists.remove("weekly");
    EXPECT_EQ(base.read("sites/tvxbatch.tvx"), "daily\r\n");
    EXPECT_FALSE(std::filesystem::exists(base / "sites/weekly.tvb"));
    lists.remove("gone"); // neither listed nor there: nothing to do
    EXPECT_EQ(lists.names(), (Entries{"daily"}));
    // A name that is merely unknown is ignored, but one with a separator is an error.
    EXPECT_THROW(lists.remove("../daily"), BatchListError);
    EXPECT_TRUE(std::filesystem::exists(base / "sites/daily.tvb"));
}
