#pragma once

#include <string>
#include <string_view>

namespace torvane {

// What a rank check came to for one engine. A position of 0 never stands for "not found" here:
// the kind says what happened, so a check that broke is never mistaken for a site that is not
// listed.
struct EngineRankResult {
    std::string engine; // the engine's name: "Alta Vista", or a defined engine's file name
    enum class Kind {
        Found,         // at `position`
        NotFound,      // not among the first `depth` results the engine returned
        CouldNotCheck, // the engine was asked and failed; `reason` says why
        NotChecked,    // the check ended before it reached the engine
    } kind;
    int position = 0; // from 1, when found
    int depth = 0;    // the results looked through (not found) or the depth asked (found)
    std::string reason;
};

// "found", "not found", "could not check", "not checked": the kinds as the command line, its
// JSON and stored rows name them.
constexpr std::string_view rankKindName(EngineRankResult::Kind kind) {
    switch (kind) {
    case EngineRankResult::Kind::Found:
        return "found";
    case EngineRankResult::Kind::NotFound:
        return "not found";
    case EngineRankResult::Kind::CouldNotCheck:
        return "could not check";
    case EngineRankResult::Kind::NotChecked:
        return "not checked";
    }
    return "not checked";
}

// Told of each engine's result as the check finishes with the engine; when the check ends early,
// told of every ticked engine it never reached as not checked. `site` and `phrase` are as the
// check read them at its start (the phrase with "+" read as a space, as the box shows it
// after a check).
class RankResultSink {
public:
    virtual ~RankResultSink() = default;
    virtual void engineFinished(std::string_view site, std::string_view phrase,
                                const EngineRankResult& result) = 0;
};

} // namespace torvane
