#include "indexnow/UrlGroups.h"

namespace torvane {

namespace {

constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);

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

bool UrlGroups::add(std::string_view utf8) {
    std::string url = webAddressFromUtf8(utf8);
    const std::size_t group = groupFor(url);
    if (group == kNoGroup)
        return false;
    if (seen_.insert(url).second)
        groups_[group].urls.push_back(std::move(url));
    return true;
}

} // namespace torvane
