#pragma once

#include "ranking/RankResult.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// How the rank check reads one engine's result pages and what it shows while it does.
struct RankScanInfo {
    std::string_view marker;       // comes before every result link
    std::string_view terminator;   // ends a result link
    std::string_view statusPrefix; // the caption while a page is fetched, before "1 to 50"
    std::string_view laterPrefix;  // the same on pages after the first
    std::string_view finalCaption; // the caption once the engine is done
    bool ownFirstPage;             // the first page has a query of its own, fetched at any depth
};

const RankScanInfo& rankScanInfo(RankEngineId engine);

// The engine of a name in the fixed order ("InfoSeek", "Alta Vista", ...), letter case ignored.
std::optional<RankEngineId> rankEngineByName(std::string_view name);
// The listing check's engine: by its rank name, or by its caption on the Search tab ("AOL Net
// Find", "Hot Bot", "Web Crawler" and the others), letter case ignored.
std::optional<RankEngineId> listingEngineByName(std::string_view name);

// The search hosts of the rank check and of the listing check are installation settings:
// data/hosts.tvx, sections [Ranking] and [Search], one key per engine name, value host[:port];
// [Ranking] also holds the fixed first path segment of HotBot's result address.
struct SearchHosts {
    static constexpr const char* kFile = "data/hosts.tvx";
    static constexpr const char* kRankingSection = "Ranking";
    static constexpr const char* kSearchSection = "Search";
    static constexpr const char* kHotBotSegmentKey = "HotBot segment";

    std::array<std::string, kRankEngineCount> hosts; // empty when the file does not name one
    std::string hotBotSegment;

    // The hosts of one section; missing keys (or a missing file) give empty hosts.
    static SearchHosts load(const std::filesystem::path& baseDir, std::string_view section);

    const std::string& host(RankEngineId engine) const {
        return hosts[static_cast<size_t>(engine)];
    }
};

// The address of one result page: plain HTTP to the engine's host, then the engine's query with
// the keywords as they are and the page's first result `n` (0-based). `firstPage` picks the own
// first-page query of the engines that have one. A "#" in the keywords goes as "%23": as it is it
// would end the address there, and every page would come back as the first one.
std::string rankQueryAddress(const SearchHosts& hosts, RankEngineId engine, int n, bool firstPage,
                             std::string_view keywords);

// The listing check's address: the engine's search for the text exactly as given, nothing
// replaced or encoded.
std::string listingCheckAddress(const SearchHosts& hosts, RankEngineId engine,
                                std::string_view text);

} // namespace torvane
