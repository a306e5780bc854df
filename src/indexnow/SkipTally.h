#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvane {

// Entries left out of a submission, counted by reason: a sitemap of 50,000 entries that all
// miss the same rule says so in one line, with the first entry that missed it.
class SkipTally {
public:
    struct Reason {
        std::string one;  // "URL outside http://s.example/sub/"
        std::string many; // "URLs outside http://s.example/sub/"
        std::size_t count = 0;
        std::string example; // the first entry left out for it, or where it stood
    };

    void add(std::string_view one, std::string_view many, std::string_view example);
    void merge(const SkipTally& other);

    const std::vector<Reason>& reasons() const { return reasons_; }
    std::size_t total() const { return total_; }
    bool empty() const { return reasons_.empty(); }

    // "skipped 3 URLs outside http://s.example/sub/ (first: http://t.example/)".
    static std::string line(const Reason& reason);
    // "3 URLs outside http://s.example/sub/": the count and what was left out.
    static std::string counted(const Reason& reason);

private:
    Reason& reason(std::string_view one, std::string_view many);

    std::vector<Reason> reasons_;
    std::unordered_map<std::string, std::size_t> byText_;
    std::size_t total_ = 0;
};

} // namespace torvane
