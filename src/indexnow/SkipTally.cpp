/*
 * Counts left-out entries by reason and words the totals for display. Adding and merging share one
 * look-up keyed by the plural wording, so a reason met twice stays one entry and the list keeps
 * first-seen order.
 */
#include "indexnow/SkipTally.h"

namespace torvane {

SkipTally::Reason& SkipTally::reason(std::string_view one, std::string_view many) {
    // The map holds an index, not a pointer, because push_back may move the reasons.
    auto [at, added] = byText_.try_emplace(std::string(many), reasons_.size());
    if (added)
        reasons_.push_back(Reason{std::string(one), std::string(many), 0, {}});
    return reasons_[at->second];
}

void SkipTally::add(std::string_view one, std::string_view many, std::string_view example) {
    Reason& entry = reason(one, many);
    if (entry.count++ == 0)
        entry.example = example;
    ++total_;
}

void SkipTally::merge(const SkipTally& other) {
    for (const Reason& from : other.reasons_) {
        Reason& entry = reason(from.one, from.many);
        // A reason already counted here keeps its own, earlier example.
        if (entry.count == 0)
            entry.example = from.example;
        entry.count += from.count;
        total_ += from.count;
    }
}

std::string SkipTally::counted(const Reason& reason) {
    return std::to_string(reason.count) + " " + (reason.count == 1 ? reason.one : reason.many);
}

std::string SkipTally::line(const Reason& reason) {
    std::string text = "skipped " + counted(reason);
    if (!reason.example.empty())
        text += " (first: " + reason.example + ")";
    return text;
}

} // namespace torvane
