/*
 * Checks how engine lists are sorted, merged, shortened and captioned. One order runs through it:
 * sortListEntries sets it, and moveSelected merges the selected rows into a chosen list that is
 * already in it, so the lists given here are sorted. A run works through an EnginesLeft, which
 * deleteindex shortens from the front while the EngineList behind it stays whole.
 */
#include "engines/EngineSelection.h"

#include <gtest/gtest.h>

using namespace torvane;

using Names = std::vector<std::string>;

TEST(EngineSelection, SortsAlphabeticallyWithoutCaseAndTotally) {
    Names names = {"lycos", "Alta Vista", "Lycos UK", "LYCOS", "AOL NetFind", "Lycos", "411"};
    // Case is ignored first, so "Alta Vista" comes before "AOL NetFind" (l before o). Names equal
    // but for case fall back to their bytes, capitals first: LYCOS, Lycos, lycos.
    sortListEntries(names);
    EXPECT_EQ(names,
              (Names{"411", "Alta Vista", "AOL NetFind", "LYCOS", "Lycos", "lycos", "Lycos UK"}));
    Names reversed(names.rbegin(), names.rend());
    sortListEntries(reversed);
    EXPECT_EQ(reversed, names); // ties do not depend on where the entries came from
}

namespace {

LineList listOf(const Names& names) {
    return *makeEngineList(names);
}

} // namespace

TEST(EngineSelection, MoveSelectedAddsEachSelectedNameOnceInListOrder) {
    const LineList available = listOf({"Alta Vista", "Excite", "Excite", "Lycos", "Yahoo"});
    LineList chosen = listOf({"Excite", "lycos"});
    // Rows may come in any order, twice or out of range: 99 is ignored. Rows 1 and 2 are both
    // Excite, which is already chosen, while "Lycos" and "lycos" count as two names.
    chosen = moveSelected(available, {4, 3, 0, 3, 99, 1, 2}, chosen);
    EXPECT_EQ(chosen, (Names{"Alta Vista", "Excite", "Lycos", "lycos", "Yahoo"}));
    chosen = moveSelected(available, {0, 3}, chosen); // already there: nothing twice
    EXPECT_EQ(chosen.size(), 5u);
    chosen = moveSelected(available, {}, chosen);
    EXPECT_EQ(chosen.size(), 5u);
    // Select All Engines shares the available list, duplicates and all; moving adds nothing.
    EXPECT_EQ(moveSelected(available, {0, 1, 2, 3, 4}, available), available);
}

TEST(EngineSelection, MoveSelectedMergesAWholeIndexInOneWalk) {
    Names all;
    for (int i = 0; i < 200000; ++i)
        all.push_back("engine " + std::to_string(i));
    // Sorted as text, "engine 10" stands before "engine 2", so the rows picked below are places in
    // this order, not the numbers in the names.
    sortListEntries(all);
    const LineList available = listOf(all);
    std::vector<size_t> odd, every;
    for (size_t row = 0; row < all.size(); ++row) {
        every.push_back(row);
        if (row % 2)
            odd.push_back(row);
    }
    // Inserting one name at a time into a list of this length took minutes.
    const LineList half = moveSelected(available, odd, LineList{});
    EXPECT_EQ(half.size(), all.size() / 2);
    EXPECT_EQ(moveSelected(available, every, half), available);
}

TEST(EngineSelection, MajorEnginesAreTheTenNamesSorted) {
    EXPECT_EQ(majorEngines(),
              (Names{"Alta Vista", "AOL NetFind", "Excite", "HotBot", "Infoseek", "Lycos",
                     "Magellan", "Torvane Search", "Webcrawler", "Yahoo"}));
}

TEST(EngineSelection, RemovesTheCurrentEntryAndTheFirstEngineLeft) {
    LineList chosen = listOf({"Excite"});
    removeChosen(chosen, std::nullopt);
    removeChosen(chosen, 5);
    EXPECT_EQ(chosen.size(), 1u);
    removeChosen(chosen, 0);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(enginesToSubmitCaption(chosen.size()), "0 Engines to be submitted");

    const EngineList run = makeEngineList(Names{"Excite", "Yahoo"});
    EnginesLeft left(run);
    const EnginesLeft before = left;
    deleteindex(left);
    EXPECT_EQ(left, Names{"Yahoo"});
    EXPECT_TRUE(left.droppedFirstOf(before));
    EXPECT_EQ(before, (Names{"Excite", "Yahoo"})); // a copy shares the names, not the place
    deleteindex(left);
    // One call more than there are names: on an empty list it changes nothing.
    deleteindex(left);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(EnginesLeft(run), before); // the whole list again, for the next site
}

TEST(EngineSelection, Captions) {
    EXPECT_EQ(selectionCaption(3, 250), "3 of 250 items are selected");
    EXPECT_EQ(availableEnginesCaption(24), "24 Search Engines Available");
    EXPECT_EQ(enginesToSubmitCaption(10), "10 Engines to be submitted");
}
