#pragma once

#include "engines/EngineList.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The engine choice of the Engines tab: Available Engines (ListBox1), Engines to Submit
// (ListBox2) and its copy on the Submit tab (ListBox3), which the run empties from the front.
// The window holds the lists; these are the rules they follow.

// The one order of every sorted list of engine names: alphabetical without regard to (ASCII)
// case, ties broken byte by byte so that the order is total. ListBox2 and ListBox3 must share it,
// since the first entry of ListBox3 is always the engine the run handles next.
bool listCollationLess(std::string_view a, std::string_view b);
void sortListEntries(std::vector<std::string>& entries);
// Inserts an entry at its sorted place (after entries that compare equal).
void insertSorted(std::vector<std::string>& entries, std::string entry);
// Two lists in list order made one; of entries that compare equal, those of `first` come first.
LineList mergeInListOrder(const LineList& first, const LineList& second);

// "All Major Engines", in the order they are added (the sorted list does not keep it).
inline constexpr std::array<std::string_view, 10> kMajorEngines = {
    "AOL NetFind", "Excite",         "HotBot",     "Infoseek",   "Lycos",
    "Magellan",    "Torvane Search", "Webcrawler", "Alta Vista", "Yahoo"};

// Move Selected (and a double click on Available Engines): each selected entry of `available`,
// first to last, joins `chosen` at its sorted place unless `chosen` already holds exactly that
// text (with case); the new choice is returned. `chosen` is in list order. `selectedRows` are
// positions in `available`, in any order; positions out of range are ignored. Both lists can be
// the whole engine index: the work grows with their length, not with its square.
LineList moveSelected(const LineList& available, const std::vector<std::size_t>& selectedRows,
                      const LineList& chosen);
// All Major Engines: the ten names in list order, whether or not the catalogue holds them.
std::vector<std::string> majorEngines();
// A double click on Engines to Submit: removes the current entry; nothing when there is none.
void removeChosen(LineList& chosen, std::optional<std::size_t> currentRow);
// The run's `deleteindex`: drops the first engine still to go; nothing when the list is empty.
void deleteindex(EnginesLeft& enginesLeft);

// Captions.
std::string enginesToSubmitCaption(std::size_t count); // "12 Engines to be submitted"
std::string selectionCaption(std::size_t selected,
                             std::size_t total);        // "3 of 250 items are selected"
std::string availableEnginesCaption(std::size_t count); // "250 Search Engines Available"

} // namespace torvane
