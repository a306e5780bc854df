#pragma once

#include "indexnow/WebAddress.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
    bool add(std::string_view utf8);

    const std::vector<Group>& groups() const { return groups_; }
    std::size_t urlCount() const { return seen_.size(); }
    bool empty() const { return groups_.empty(); }

private:
    std::size_t groupFor(const std::string& url);

    std::vector<Group> groups_;
    std::unordered_map<std::string, std::size_t> byOrigin_;
    std::unordered_set<std::string> seen_;
    // Sitemaps list one site's pages one after another: an address that starts with the last
    // origin followed by a path, query or fragment belongs to its group without a full parse.
    std::string lastOrigin_;
    std::size_t lastGroup_ = 0;
};

} // namespace torvane
