/*
 * Keeps engine lists in one shared order while names are added, merged and removed, and words the
 * captions that count them. Sorting, inserting and merging all go through listCollationLess, and
 * moveSelected and mergeInListOrder need lists already in that order. A list sorted in another way
 * would give misplaced or repeated names.
 */
#include "engines/EngineSelection.h"

#include "util/AsciiCase.h"

#include <algorithm>

namespace torvane {

bool listCollationLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = foldAscii(a[i]);
        const unsigned char y = foldAscii(b[i]);
        if (x != y)
            return x < y;
    }
    // A name that begins another sorts before it: "Lycos" before "Lycos Pro".
    if (a.size() != b.size())
        return a.size() < b.size();
    // Equal without case: the order must still be total, so that both lists agree.
    return a < b;
}

void sortListEntries(std::vector<std::string>& entries) {
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const std::string& a, const std::string& b) { return listCollationLess(a, b); });
}

// `entries` must already be sorted, since the place is found by binary search.
void insertSorted(std::vector<std::string>& entries, std::string entry) {
    auto at = std::upper_bound(
        entries.begin(), entries.end(), entry,
        [](const std::string& a, const std::string& b) { return listCollationLess(a, b); });
    entries.insert(at, std::move(entry));
}

LineList moveSelected(const LineList& available, const std::vector<std::size_t>& selectedRows,
                      const LineList& chosen) {
    const auto less = [](std::string_view a, std::string_view b) {
        return listCollationLess(a, b);
    };
    // The names to add, in list order and each once. The order is total, so names that compare
    // equal are the same text.
    std::vector<std::string_view> added;
    added.reserve(selectedRows.size());
    for (std::size_t row : selectedRows)
        if (row < available.size())
            added.push_back(available[row]);
    std::sort(added.begin(), added.end(), less);
    // Sorting has put identical texts side by side, which is what std::unique needs to drop every
    // repeat.
    added.erase(std::unique(added.begin(), added.end()), added.end());
    // Less those already chosen: both lists are in list order, so one walk finds them.
    auto seen = chosen.begin();
    LineList fresh;
    for (std::string_view name : added) {
        // Names come in ascending order, so each search starts where the last one ended. The
        // result is the first entry not less than the name: either the same text or proof that
        // `chosen` lacks it.
        seen = std::lower_bound(seen, chosen.end(), name, less);
        if (seen == chosen.end() || *seen != name)
            fresh.append(name);
    }
    return mergeInListOrder(chosen, fresh);
}

LineList mergeInListOrder(const LineList& first, const LineList& second) {
    LineList merged;
    merged.reserve(first.text().size() + second.text().size() + 2 * (first.size() + second.size()),
                   first.size() + second.size());
    auto next = second.begin();
    for (std::string_view entry : first) {
        // Entries of `second` go in while they sort strictly before `entry`. For {B} and {A, C}:
        // A, then B, and C is left to the last loop.
        for (; next != second.end() && listCollationLess(*next, entry); ++next)
            merged.append(*next);
        merged.append(entry);
    }
    for (; next != second.end(); ++next)
        merged.append(*next);
    return merged;
}

std::vector<std::string> majorEngines() {
    std::vector<std::string> chosen(kMajorEngines.begin(), kMajorEngines.end());
    sortListEntries(chosen);
    return chosen;
}

void removeChosen(LineList& chosen, std::optional<std::size_t> currentRow) {
    // No current row, or one past the end, leaves the list as it was.
    if (currentRow && *currentRow < chosen.size())
        chosen.erase(*currentRow);
}

void deleteindex(EnginesLeft& enginesLeft) {
    enginesLeft.dropFirst();
}

std::string enginesToSubmitCaption(std::size_t count) {
    return std::to_string(count) + " Engines to be submitted";
}

std::string selectionCaption(std::size_t selected, std::size_t total) {
    return std::to_string(selected) + " of " + std::to_string(total) + " items are selected";
}

std::string availableEnginesCaption(std::size_t count) {
    return std::to_string(count) + " Search Engines Available";
}

} // namespace torvane
