#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace torvane {

// The fixed table of site categories that joins the site's category to each engine's own
// category values: a definition file's [Categories] key N holds the engine's value for entry N.
// The table belongs to the program, not to data/categories.tvx, and its texts are matched exactly
// (case and spacing), odd spellings included, because every shipped definition is numbered by it.
inline constexpr std::size_t kCategoryCount = 139;

const std::array<std::string_view, kCategoryCount>& categoryTable();

// The position of a category text in the table, or nothing when no entry equals it exactly.
std::optional<int> categoryIndex(std::string_view text);

} // namespace torvane
