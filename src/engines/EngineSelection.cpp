#include "engines/EngineSelection.h"

#include "util/AsciiCase.h"

#include <algorithm>
#include <set>

namespace torvane {

bool listCollationLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = foldAscii(a[i]);
        const unsigned char y = foldAscii(b[i]);
        if (x != y)
            return x < y;
    }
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

void insertSorted(std::vector<std::string>& entries, std::string entry) {
    auto at = std::upper_bound(
        entries.begin(), entries.end(), entry,
        [](const std::string& a, const std::string& b) { return listCollationLess(a, b); });
    entries.insert(at, std::move(entry));
}

void moveSelected(const std::vector<std::string>& available,
                  const std::vector<std::size_t>& selectedRows, std::vector<std::string>& chosen) {
    std::set<std::size_t> rows(selectedRows.begin(), selectedRows.end());
    for (std::size_t row : rows) {
        if (row >= available.size())
            break;
        const std::string& name = available[row];
        if (std::find(chosen.begin(), chosen.end(), name) == chosen.end())
            insertSorted(chosen, name);
    }
}

std::vector<std::string> selectAllEngines(const std::vector<std::string>& available) {
    std::vector<std::string> chosen = available;
    sortListEntries(chosen);
    return chosen;
}

std::vector<std::string> majorEngines() {
    std::vector<std::string> chosen(kMajorEngines.begin(), kMajorEngines.end());
    sortListEntries(chosen);
    return chosen;
}

void removeChosen(std::vector<std::string>& chosen, std::optional<std::size_t> currentRow) {
    if (currentRow && *currentRow < chosen.size())
        chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(*currentRow));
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
