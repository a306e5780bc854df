#pragma once

#include "site/LineList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// A site's category held against the category list of data/categories.tvx, the list the Site
// Data tab offers.
struct CategoryMatch {
    // The list's own spelling: the text itself, or the one entry that differs from it only in
    // letter case. Nothing when the list has no such entry.
    std::optional<std::string> entry;
    std::vector<std::string> nearest; // the list's nearest entries when there is none
};

CategoryMatch matchCategory(const LineList& categories, std::string_view text);

// What the engines receive for a category, said for a person: the engines' own value for it
// when the fixed category table holds it, otherwise the category of the site submitted before it
// in the same run (the run keeps the last category it could place), or of the table's first
// entry for the run's first site.
std::string categoryReceivedText(std::string_view text);

} // namespace torvane
