#pragma once

#include "indexnow/WebAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvane {

// Page addresses sorted by the site they belong to, in the order first seen, each address once:
// an IndexNow POST carries the URLs of one host only, with that site's key location.
class UrlGroups {
public:
    struct Group {
        WebAddress site; // scheme, host and port shared by every URL of the group
        std::vector<std::string> urls;
    };

    // Adds a page address (UTF-8; made fit for a request first). False, adding nothing, when it
    // is not an http or https address with a host; a repeat is dropped and counts as added.
    bool add(std::string utf8);

    const std::vector<Group>& groups() const { return groups_; }
    std::size_t urlCount() const { return count_; }
    bool empty() const { return groups_.empty(); }

private:
    // Where an address is kept: its group, and its place in the group's list.
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t group = 0;
        std::uint32_t index = kFree;
    };
    static constexpr std::uint32_t kFree = UINT32_MAX;

    std::size_t groupFor(const std::string& url);
    // The slot that holds `url`, or the free slot where it belongs.
    Slot& slotFor(std::string_view url, std::size_t hash);
    void grow();

    std::vector<Group> groups_;
    std::unordered_map<std::string, std::size_t> byOrigin_;
    // Every address once, found by its hash: a table open to linear probing, kept at most half
    // full. Sitemaps bring tens of thousands of addresses, and a node per address costs a cache
    // miss on each look-up and an allocation on each insert.
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    // Sitemaps list one site's pages one after another: an address that starts with the last
    // origin followed by a path, query or fragment belongs to its group without a full parse.
    std::string lastOrigin_;
    std::size_t lastGroup_ = 0;
};

} // namespace torvane
