/*
 * Tests the reading of engine definitions, mostly from bytes in memory and at the end from files
 * in a data folder. Names are found in any case, the first occurrence wins and long lines are cut.
 * A missing value reads as empty text, but a bad count of extra fields throws. Opening a
 * definition gives nothing when the file is missing or the engine's name contains a separator.
 */
#include "engines/EngineDefinition.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// The engine name is fixed because the error messages tested below must contain it.
EngineDefinition definition(const std::string& bytes) {
    return EngineDefinition::fromBytes("Test Engine", bytes);
}

// The count is passed as text so that malformed values can be written too.
std::string withExtras(const std::string& count, const std::string& entries = "") {
    return "[ExtraFields]\r\nextrafields=" + count + "\r\n" + entries;
}

} // namespace

TEST(EngineDefinition, FindsSectionsAndKeysInAnyCaseFirstOccurrenceWinning) {
    auto def = definition("[site]\r\naction=http://a/add\r\nMeThOd=POST\r\n"
                          "[SITE]\r\nACTION=http://dropped/\r\nURL=http://dropped/\r\n"
                          "[fields]\r\nurl=u\r\nURL=second\r\ntitle =spaced\r\n");
    EXPECT_EQ(def.action(), "http://a/add");
    EXPECT_EQ(def.method(), "POST");
    EXPECT_EQ(def.engineAddress(), ""); // only in the dropped duplicate section
    EXPECT_EQ(def.fieldName("URL"), "u");
    EXPECT_EQ(def.fieldName("TITLE"), ""); // "title " is another key
}

TEST(EngineDefinition, CutsOverLongLinesAt255) {
    const std::string name(300, 'n');
    auto def = definition("[Fields]\r\nTITLE=" + name + "\r\nNAME=contact\r\n");
    // "TITLE=" uses 6 of the 255 characters, which leaves 249.
    EXPECT_EQ(def.fieldName("TITLE"), std::string(255 - 6, 'n'));
    // The cut-off rest of the long line is dropped up to its end, so the next key is still found.
    EXPECT_EQ(def.fieldName("NAME"), "contact");
}

TEST(EngineDefinition, ReadsCategoryValuesByDecimalIndex) {
    // Keys are looked up as plain decimal text, so "099" is a different key from "99".
    auto def = definition("[Categories]\r\n0=zero\r\n99=misc\r\n099=padded\r\n138=agents\r\n");
    EXPECT_EQ(def.categoryValue(0), "zero");
    EXPECT_EQ(def.categoryValue(99), "misc");
    EXPECT_EQ(def.categoryValue(138), "agents");
    EXPECT_EQ(def.categoryValue(5), "");
}

TEST(EngineDefinition, CountsExtraFieldsModulo256) {
    std::string entries;
    // Writes 258 entries, so a count of 258 taken literally would find them all and could not be
    // mistaken for 2.
    for (int k = 1; k <= 258; ++k)
        entries += "Extra" + std::to_string(k) + "=f" + std::to_string(k) + ",v\r\n";
    // The count wraps at 256: 258 gives 2, 256 gives 0 and -1 gives 255. A leading blank is
    // accepted, unlike the trailing one in the rejection test below.
    const struct {
        std::string count;
        size_t expected;
    } cases[] = {{"0", 0}, {"2", 2}, {"256", 0}, {"258", 2}, {"255", 255}, {"-1", 255}, {" 3", 3}};
    for (const auto& c : cases) {
        auto fields = definition(withExtras(c.count, entries)).extraFields();
        EXPECT_EQ(fields.size(), c.expected) << "extrafields=" << c.count;
        // Counts that wrap to 0 give an empty vector, on which front() would be undefined.
        if (!fields.empty()) {
            EXPECT_EQ(fields.front(), (ExtraField{"f1", "v"}));
        }
    }
}

TEST(EngineDefinition, SplitsExtraFieldsAtTheFirstCommaAndSkipsEmptyOrCommalessEntries) {
    auto fields = definition(withExtras("5", "Extra1=Submit,Add URL\r\nExtra2=a,b,c\r\n"
                                             "Extra3=nocomma\r\nExtra4=\r\nExtra5=,empty name\r\n"))
                      .extraFields();
    // Five entries are counted and three come out. An entry needs a comma to be a field, but the
    // name before it may be empty, and later commas belong to the value.
    EXPECT_EQ(fields,
              (std::vector<ExtraField>{{"Submit", "Add URL"}, {"a", "b,c"}, {"", "empty name"}}));
}

TEST(EngineDefinition, RejectsACountThatIsNotAWholeNumberNamingValueAndEngine) {
    // The last value is all digits but too large for 32 bits; it must be rejected, not wrapped
    // like 258.
    for (const std::string bad : {"two", "", "2 ", "1.5", "0x10", "99999999999"}) {
        try {
            definition(withExtras(bad)).extraFields();
            // Records the failure and goes on, so the remaining values are still tried.
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // The quotes in the message make an empty value or a trailing blank visible.
            EXPECT_NE(message.find("'" + bad + "'"), std::string::npos) << message;
            EXPECT_NE(message.find("Test Engine"), std::string::npos) << message;
        }
    }
    // A definition without the section throws as well; no count is not taken as 0.
    EXPECT_THROW(definition("[SITE]\r\nMETHOD=GET\r\n").extraFields(), std::runtime_error);
}

TEST(EngineDefinition, OpensDataFileNamedAfterTheEngine) {
    test::TempDir base;
    base.write("data/Alta Vista.tvx", "[SITE]\r\nMETHOD=GET\r\n");
    auto def = EngineDefinition::open(base.path(), "Alta Vista");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->method(), "GET");
    EXPECT_FALSE(EngineDefinition::open(base.path(), "Missing"));
    // A folder with the right name is not a definition.
    std::filesystem::create_directories(base / "data/Folder.tvx");
    EXPECT_FALSE(EngineDefinition::open(base.path(), "Folder"));
}

TEST(EngineDefinition, NamesWithFolderSeparatorsHaveNoDefinition) {
    test::TempDir base;
    // This file exists where "../sites/tvxprofiles" would lead, so the refusal must come from the
    // name and not from a missing file.
    base.write("sites/tvxprofiles.tvx", "[SITE]\r\nMETHOD=GET\r\n");
    base.write("data/x.tvx", "[SITE]\r\nMETHOD=GET\r\n");
    const std::vector<std::string> names = {"../sites/tvxprofiles", "sub/x", "..\\sites\\x",
                                            std::string("x\0y", 3)};
    for (const std::string& name : names)
        EXPECT_FALSE(EngineDefinition::open(base.path(), name)) << name;
    // The plain name still opens, which shows that the folder itself was readable.
    EXPECT_TRUE(EngineDefinition::open(base.path(), "x"));
}
