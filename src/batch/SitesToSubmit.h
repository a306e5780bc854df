#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The order of the sorted site list: alphabetical, letter case ignored (bytes above 127 compare
// by value). Entries that differ only in case keep the order in which they arrived.
bool lessIgnoringCase(std::string_view a, std::string_view b);

// The sites to submit: full web addresses that one run takes one after another. The list keeps
// itself sorted whatever order entries arrive in.
class SitesToSubmit {
public:
    static constexpr const char* kBareScheme = "http://";

    const std::vector<std::string>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Exact comparison: letter case counts.
    bool contains(std::string_view address) const;

    // Add: an address that is empty or already in the list (character for character) is ignored.
    // Returns whether the list changed.
    bool add(const std::string& address);
    // The current site joining the list: as Add, and a bare "http://" is ignored too.
    bool addCurrentSite(const std::string& address);
    // Import: the address goes in even when the list holds it already.
    void insert(const std::string& address);
    // Removes the entry at a position (positions past the end are ignored).
    void removeAt(size_t index);
    // A loaded list: every line is taken, duplicates and empty lines included, then sorted.
    void replace(std::vector<std::string> entries);
    void clear() { entries_.clear(); }

private:
    std::vector<std::string> entries_;
};

} // namespace torvane
