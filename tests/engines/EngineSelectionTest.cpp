#include "engines/EngineSelection.h"

#include <gtest/gtest.h>

using namespace torvane;

using Names = std::vector<std::string>;

TEST(EngineSelection, SortsAlphabeticallyWithoutCaseAndTotally) {
    Names names = {"lycos", "Alta Vista", "Lycos UK", "LYCOS", "AOL NetFind", "Lycos", "411"};
    sortListEntries(names);
    EXPECT_EQ(names,
              (Names{"411", "Alta Vista", "AOL NetFind", "LYCOS", "Lycos", "lycos", "Lycos UK"}));
    Names reversed(names.rbegin(), names.rend());
    sortListEntries(reversed);
    EXPECT_EQ(reversed, names); // ties do not depend on where the entries came from
}

TEST(EngineSelection, MoveSelectedAddsEachSelectedNameOnceInListOrder) {
    const Names available = {"Alta Vista", "Excite", "Lycos", "Yahoo"};
    Names chosen = {"lycos"};
    moveSelected(available, {3, 2, 0, 2, 99}, chosen);
    EXPECT_EQ(chosen, (Names{"Alta Vista", "Lycos", "lycos", "Yahoo"}));
    moveSelected(available, {0, 2}, chosen); // already there: nothing twice
    EXPECT_EQ(chosen.size(), 4u);
    moveSelected(available, {}, chosen);
    EXPECT_EQ(chosen.size(), 4u);
}

TEST(EngineSelection, SelectAllThenMoveAddsNothing) {
    const Names available = {"Yahoo", "Excite", "Alta Vista"};
    Names chosen = selectAllEngines(available);
    EXPECT_EQ(chosen, (Names{"Alta Vista", "Excite", "Yahoo"}));
    moveSelected(available, {0, 1, 2}, chosen);
    EXPECT_EQ(chosen.size(), available.size());
}

TEST(EngineSelection, MajorEnginesAreTheTenNamesSorted) {
    EXPECT_EQ(majorEngines(),
              (Names{"Alta Vista", "AOL NetFind", "Excite", "HotBot", "Infoseek", "Lycos",
                     "Magellan", "Torvane Search", "Webcrawler", "Yahoo"}));
}

TEST(EngineSelection, RemovesTheCurrentEntryAndTheFirstEngineLeft) {
    Names chosen = {"Excite"};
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
    deleteindex(left);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(EnginesLeft(run), before); // the whole list again, for the next site
}

TEST(EngineSelection, Captions) {
    EXPECT_EQ(selectionCaption(3, 250), "3 of 250 items are selected");
    EXPECT_EQ(availableEnginesCaption(24), "24 Search Engines Available");
    EXPECT_EQ(enginesToSubmitCaption(10), "10 Engines to be submitted");
}
