/*
 * Matches a typed category against the category list and words what the engines get for one
 * outside it. An exact match wins, then a single match that ignores case; failing both, the
 * nearest names are offered as hints.
 */
#include "engines/CategoryCheck.h"

#include "engines/CategoryIndex.h"
#include "util/AsciiCase.h"
#include "util/NearestNames.h"

#include <algorithm>

namespace torvane {

namespace {

constexpr size_t kHints = 3;

} // namespace

CategoryMatch matchCategory(const LineList& categories, std::string_view text) {
    CategoryMatch match;
    if (std::find(categories.begin(), categories.end(), text) != categories.end()) {
        match.entry = std::string(text);
        return match;
    }
    std::vector<std::string_view> candidates;
    std::optional<std::string_view> folded;
    int foldedCount = 0;
    for (const std::string_view entry : categories) {
        candidates.push_back(entry);
        if (equalsNoCase(entry, text)) {
            folded = entry;
            ++foldedCount;
        }
    }
    // Two case variants leave the choice open: with "Arts" and "ARTS" listed, "arts" counts 2 and
    // gets hints instead of an entry.
    if (foldedCount == 1) {
        match.entry = std::string(*folded);
        return match;
    }
    match.nearest = nearestNames(text, candidates, kHints);
    return match;
}

std::string categoryReceivedText(std::string_view text) {
    // This looks in the engines' own table, not in the category list, so a category absent from
    // the list can still be known here.
    if (categoryIndex(text))
        return "the engines still receive their own value for it";
    return "the engines receive the category of the site submitted before it in the same run, "
           "or their value for \"" +
           std::string(categoryTable()[0]) + "\" when it is the first";
}

} // namespace torvane
