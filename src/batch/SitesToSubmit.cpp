/*
 * Holds the addresses of a run in an order that ignores letter case. Entries arrive one at a time
 * through insert() or all at once through replace(), and both leave the list sorted, which
 * insert() relies on to find its place.
 */
#include "batch/SitesToSubmit.h"

#include "util/AsciiCase.h"

#include <algorithm>

namespace torvane {

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return foldAscii(x) < foldAscii(y); });
}

bool SitesToSubmit::contains(std::string_view address) const {
    return std::find(entries_.begin(), entries_.end(), address) != entries_.end();
}

bool SitesToSubmit::add(const std::string& address) {
    if (address.empty() || contains(address))
        return false;
    insert(address);
    return true;
}

bool SitesToSubmit::addCurrentSite(const std::string& address) {
    return address != kBareScheme && add(address);
}

void SitesToSubmit::insert(const std::string& address) {
    // After any entry that compares equal, so case variants keep their order of arrival.
    const auto at = std::upper_bound(
        entries_.begin(), entries_.end(), address,
        [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
    entries_.insert(at, address);
}

void SitesToSubmit::removeAt(size_t index) {
    if (index < entries_.size())
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void SitesToSubmit::replace(std::vector<std::string> entries) {
    // A stable sort gives case variants the same order that inserting them one by one would.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
    entries_ = std::move(entries);
}

} // namespace torvane
