#include "indexnow/UrlGroups.h"

#include <algorithm>
#include <functional>

namespace torvane {

namespace {

constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);
constexpr std::size_t kFirstSlots = 1024;

} // namespace

std::size_t UrlGroups::groupFor(const std::string& url) {
    if (!lastOrigin_.empty() && url.starts_with(lastOrigin_) &&
        (url.size() == lastOrigin_.size() ||
         std::string_view("/?#").find(url[lastOrigin_.size()]) != std::string_view::npos))
        return lastGroup_;
    auto site = parseWebAddress(url);
    if (!site)
        return kNoGroup;
    std::string origin = site->origin();
    auto [at, added] = byOrigin_.try_emplace(origin, groups_.size());
    if (added)
        groups_.push_back(Group{std::move(*site), {}});
    lastOrigin_ = std::move(origin);
    lastGroup_ = at->second;
    return lastGroup_;
}

UrlGroups::Slot& UrlGroups::slotFor(std::string_view url, std::size_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.index == kFree ||
            (slot.hash == hash && groups_[slot.group].urls[slot.index] == url))
            return slot;
    }
}

void UrlGroups::grow() {
    std::vector<Slot> old(std::max(kFirstSlots, 2 * slots_.size()));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.index == kFree)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].index != kFree)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

bool UrlGroups::add(std::string utf8) {
    std::string url = webAddressFromUtf8(std::move(utf8));
    const std::size_t group = groupFor(url);
    if (group == kNoGroup)
        return false;
    if (2 * (count_ + 1) > slots_.size())
        grow();
    const std::size_t hash = std::hash<std::string_view>()(url);
    Slot& slot = slotFor(url, hash);
    if (slot.index != kFree)
        return true;
    std::vector<std::string>& urls = groups_[group].urls;
    slot = {hash, static_cast<std::uint32_t>(group), static_cast<std::uint32_t>(urls.size())};
    urls.push_back(std::move(url));
    ++count_;
    return true;
}

} // namespace torvane
