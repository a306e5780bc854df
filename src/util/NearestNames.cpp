/*
 * Compares a name with each candidate on case-folded copies, drops those beyond a limit that grows
 * with the name's length, and returns the rest in their original spelling. nearestHint then turns
 * such a list into the tail of an error message.
 */
#include "util/NearestNames.h"

#include "util/AsciiCase.h"

#include <algorithm>
#include <numeric>

namespace torvane {

namespace {

// Levenshtein distance between two folded texts, in one row.
size_t editDistance(std::string_view a, std::string_view b) {
    // Entry j starts as the cost of making the first j characters of b from nothing: j insertions.
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the writes to row would otherwise lose.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::vector<std::string>
nearestNames(std::string_view name, const std::vector<std::string_view>& candidates, size_t count) {
    const std::string folded = foldCase(name);
    // Short names may still be two slips away: 3 characters allow 2, 10 allow 5.
    const size_t limit = std::max<size_t>(2, (folded.size() + 1) / 2);
    std::vector<std::pair<size_t, std::string_view>> near;
    for (std::string_view candidate : candidates) {
        const std::string other = foldCase(candidate);
        size_t distance = editDistance(folded, other);
        // "bing" for "Microsoft Bing": a part of the name is as good as a small slip.
        if (!folded.empty() && !other.empty() &&
            (other.find(folded) != std::string::npos || folded.find(other) != std::string::npos))
            distance = std::min<size_t>(distance, 1);
        if (distance <= limit)
            near.emplace_back(distance, candidate);
    }
    // Stable, so candidates at equal distance keep the caller's order.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& [distance, candidate] : near) {
        if (out.size() == count)
            break;
        out.emplace_back(candidate);
    }
    return out;
}

std::string nearestHint(const std::vector<std::string>& nearest, std::string_view separator) {
    std::string hint;
    for (const std::string& name : nearest)
        hint += (hint.empty() ? std::string(" (nearest: ") : std::string(separator)) + name;
    return hint.empty() ? hint : hint + ")";
}

} // namespace torvane
