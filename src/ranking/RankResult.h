#pragma once

#include "ranking/RankOutcome.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The eight engines of the rank check, in the order they are asked and reported.
enum class RankEngineId {
    InfoSeek,
    Yahoo,
    AltaVista,
    AolNetFind,
    Lycos,
    Excite,
    HotBot,
    WebCrawler
};

inline constexpr size_t kRankEngineCount = 8;

// What is fixed about each engine of the rank check.
struct RankEngineInfo {
    std::string_view name;          // "InfoSeek", "Alta Vista", ...
    int pageSize;                   // results per page
    std::string_view initialStatus; // the check box caption before any check
};

inline constexpr std::array<RankEngineInfo, kRankEngineCount> kRankEngines = {{
    {"InfoSeek", 25, "Check Infoseek"},
    {"Yahoo", 50, "Check Yahoo"},
    {"Alta Vista", 10, "Check Alta Vista"},
    {"AOL NetFind", 50, "Check AOL Net Find"},
    {"Lycos", 50, "Check Lycos"},
    {"Excite", 50, "Check Excite"},
    {"HotBot", 50, "Check Hot Bot"},
    {"WebCrawler", 50, "Check Web Crawler"},
}};

inline constexpr const RankEngineInfo& rankEngineInfo(RankEngineId id) {
    return kRankEngines[static_cast<size_t>(id)];
}

// One engine's row on the Ranking tab.
struct RankEngine {
    static constexpr int kMaxPosition = 999; // the display has three digits

    bool selected = false; // its check box is ticked
    int position = 0;      // found by its last completed check; 0 = not found or not yet asked
    std::string status;    // the check box caption: the last status text the check wrote
    bool busy = false;     // its lamp is lit

    void setPosition(int found) {
        position = found < 0 ? 0 : (found > kMaxPosition ? kMaxPosition : found);
    }

    bool operator==(const RankEngine&) const = default;
};

// The row of an engine defined by a file under data/rank: shown and reported after the eight, in
// the same layout, under its caption.
struct DefinedRankRow {
    std::string name;    // the file's name without ".tvx": what `torvane rank --engines` takes
    std::string caption; // its Caption, the label of its row and its report lines
    bool selected = false;
    int position = 0; // as the eight's: 0 = not found or not yet asked
    // What its last check came to; the reports say it where the eight say "Not Found".
    EngineRankResult::Kind kind = EngineRankResult::Kind::NotChecked;
    std::string status;
    bool busy = false;

    void setPosition(int found) {
        position =
            found < 0 ? 0 : (found > RankEngine::kMaxPosition ? RankEngine::kMaxPosition : found);
    }

    bool operator==(const DefinedRankRow&) const = default;
};

// The state of the Ranking tab, which the ranking reports and the ranking mail read. It lives as
// long as the program runs and is never saved.
struct RankResult {
    std::array<RankEngine, kRankEngineCount> engines;
    std::string site;                    // the site searched for, as typed
    std::string keywords;                // the phrase; after a check its spaces have become "+"
    std::string depth = "50";            // as typed, not the limited number a check used
    std::vector<DefinedRankRow> defined; // the engines of data/rank, in name order

    RankResult() {
        for (size_t i = 0; i < kRankEngineCount; ++i)
            engines[i].status = std::string(kRankEngines[i].initialStatus);
    }

    RankEngine& engine(RankEngineId id) { return engines[static_cast<size_t>(id)]; }
    const RankEngine& engine(RankEngineId id) const { return engines[static_cast<size_t>(id)]; }

    bool operator==(const RankResult&) const = default;
};

} // namespace torvane
