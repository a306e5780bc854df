#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The candidates nearest to a mistyped name, for "did you mean" hints: by edit distance with
// letter case ignored (a candidate that holds the name, or is held by it, counts as near), the
// nearest first, at most `count` of them, none that is further than half the name's length.
std::vector<std::string> nearestNames(std::string_view name,
                                      const std::vector<std::string_view>& candidates,
                                      size_t count = 1);

// Those names as a message adds them: " (nearest: a, b)", or nothing when there are none.
std::string nearestHint(const std::vector<std::string>& nearest, std::string_view separator = ", ");

} // namespace torvane
