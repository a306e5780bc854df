/*
 * Guards the fixed category table, where a text's position is its number, and the matching of a
 * typed category against a list. The table is checked for repeats, for known positions, for exact
 * lookup and against the shipped list file. An insertion or a changed spelling in just one of
 * these places therefore fails a test.
 */
#include "engines/CategoryIndex.h"
#include "engines/CategoryCheck.h"
#include "site/LineList.h"

#include <gtest/gtest.h>

#include <set>

using namespace torvane;

TEST(CategoryIndex, TableHoldsTheFixedTextsAtTheirPositions) {
    const auto& table = categoryTable();
    // A set drops repeats, so a text entered twice would lower the count; a lookup by text could
    // not tell the two apart.
    EXPECT_EQ(std::set<std::string_view>(table.begin(), table.end()).size(), 139u);
    // Sample positions spread over the table. A text added or lost in the middle shifts all later
    // ones and breaks the anchors after it.
    const struct {
        int index;
        std::string_view text;
    } anchors[] = {
        {0, "Arts & Entertainment => General"},
        {10, "Arts & Entertainment => Television"},
        {11, "Automotive => General"},
        {28, "Business => Supplies"},
        {36, "Computer => Consultants"},
        {45, "Computer => Web Design"},
        {62, "Consumer => Services"},
        {71, "Government => General"},
        {87, "Manufacturing => Textile"},
        {98, "Military => General"},
        {99, "Miscellaneous"},
        {100, "Personal"},
        {117, "Transportation = General"},
        {123, "Transportation => Helecopter"},
        {131, "Travel => General"},
        {138, "Travel => Agents"},
    };
    for (const auto& a : anchors) {
        EXPECT_EQ(table[static_cast<size_t>(a.index)], a.text);
        // The lookup must lead back to the same position, so both directions are covered.
        EXPECT_EQ(categoryIndex(a.text), a.index) << a.text;
    }
}

TEST(CategoryIndex, MatchesOnlyExactTexts) {
    // Near misses: a trailing blank, other letter case, other wording and the empty text all find
    // nothing. Lookup here is stricter than matchCategory below.
    for (std::string_view text : {"SELECT A CATEGORY ", "miscellaneous", "Miscellaneous ",
                                  "Transportation => General", "Transportation => Helicopter", ""})
        EXPECT_FALSE(categoryIndex(text)) << text;
}

TEST(CategoryIndex, ShippedCategoryListIsTheTable) {
    // Reads the list from the source tree, not from a copy made for the test.
    auto lines = readLineList(std::filesystem::path(TORVANE_SOURCE_DIR) / "data/categories.tvx");
    ASSERT_TRUE(lines);
    const auto& table = categoryTable();
    // Compares length, order and spelling, so the file and the table have to be changed together.
    EXPECT_EQ(*lines, std::vector<std::string>(table.begin(), table.end()));
}

TEST(CategoryCheck, TakesTheListsSpellingOrNamesTheNearest) {
    // "misc" and "MISC" are both listed so that one typed text can match two entries when case is
    // ignored.
    const LineList list(
        std::string("Business => General\r\nBusiness => Banking\r\nMiscellaneous\r\n"
                    "misc\r\nMISC\r\n"));
    EXPECT_EQ(matchCategory(list, "Miscellaneous").entry, "Miscellaneous");
    // Case is forgiven when just one entry fits, and the result is the list's spelling, not the
    // typed one.
    EXPECT_EQ(matchCategory(list, "miscellaneous").entry, "Miscellaneous");
    // An exact match wins, although "misc" also fits when case is ignored.
    EXPECT_EQ(matchCategory(list, "MISC").entry, "MISC");
    const CategoryMatch ambiguous = matchCategory(list, "Misc");
    EXPECT_EQ(ambiguous.entry, std::nullopt); // two entries differ from it only in case
    const CategoryMatch typo = matchCategory(list, "business");
    EXPECT_EQ(typo.entry, std::nullopt);
    // No entry is chosen for a partial text; both candidates are offered in list order.
    EXPECT_EQ(typo.nearest,
              (std::vector<std::string>{"Business => General", "Business => Banking"}));
    EXPECT_TRUE(matchCategory(list, "Shoes").nearest.empty());
}
