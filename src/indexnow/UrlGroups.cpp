/*
 * Files page addresses by site and turns away repeats, over-long ones and those outside a given
 * folder. An address is first normalised, or recognised by the last site's prefix as normal
 * already; it then passes the checks, is entered in a hash table and joins its site's list.
 * Dropping sent addresses shortens the lists but leaves the hash table alone, so an address sent
 * earlier still counts as a repeat.
 */
#include "indexnow/UrlGroups.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace torvane {

namespace {

constexpr std::size_t kFirstSlots = 1024;

// The bytes an address in its normal form holds as they are, but for '%', which may start an
// escape that needs a look.
constexpr std::array<bool, 256> kKeptAsIs = [] {
    std::array<bool, 256> kept{};
    for (unsigned byte = 0; byte < 256; ++byte)
        kept[byte] = isPlainAddressByte(static_cast<unsigned char>(byte)) && byte != '%';
    return kept;
}();

// Every address of a sitemap goes through here: one look-up a byte, four to a turn of the loop,
// and no branch but the loop's.
bool needsNoEscape(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    bool kept = true;
    std::size_t at = 0;
    for (; at + 4 <= text.size(); at += 4)
        kept &= kKeptAsIs[bytes[at]] & kKeptAsIs[bytes[at + 1]] & kKeptAsIs[bytes[at + 2]] &
                kKeptAsIs[bytes[at + 3]];
    for (; at < text.size(); ++at)
        kept &= kKeptAsIs[bytes[at]];
    return kept;
}

} // namespace

std::size_t UrlGroups::groupFor(const NormalAddress& address, const std::string& text) {
    std::string origin = address.site.origin();
    auto [at, added] = byOrigin_.try_emplace(origin, groups_.size());
    if (added)
        groups_.push_back(Group{address.site, {}});
    // Only an address without user information starts with its origin.
    if (text.compare(0, origin.size(), origin) == 0 && address.pathStart == origin.size()) {
        lastPrefix_ = std::move(origin) + "/";
        lastGroup_ = at->second;
    }
    return at->second;
}

void UrlGroups::grow() {
    // Doubling from 1024 keeps the size a power of two, which is what lets size - 1 serve as the
    // mask. Each hash must be placed anew, as its slot depends on that mask.
    std::vector<std::uint64_t> old(std::max(kFirstSlots, 2 * seen_.size()));
    old.swap(seen_);
    const std::size_t mask = seen_.size() - 1;
    for (const std::uint64_t hash : old) {
        if (hash == 0)
            continue;
        std::size_t at = hash & mask;
        while (seen_[at] != 0)
            at = (at + 1) & mask;
        seen_[at] = hash;
    }
}

bool UrlGroups::remember(std::string_view url) {
    // Growing comes before the mask is taken: the table starts with no slots at all. With 1024
    // slots, the 513th address triggers it (2 * 513 > 1024), so a free slot is always left to end
    // the probing below.
    if (2 * (taken_ + 1) > seen_.size())
        grow();
    // A hash of 0 would read as a free slot, so it is stored as 1.
    const std::uint64_t hash = std::max<std::uint64_t>(1, std::hash<std::string_view>()(url));
    const std::size_t mask = seen_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        if (seen_[at] == hash)
            return false;
        if (seen_[at] == 0) {
            seen_[at] = hash;
            ++taken_;
            return true;
        }
    }
}

UrlGroups::Verdict UrlGroups::add(std::string utf8, std::string_view scope) {
    std::optional<NormalAddress> normal;
    const bool known = !lastPrefix_.empty() && utf8.starts_with(lastPrefix_) &&
                       needsNoEscape(std::string_view(utf8).substr(lastPrefix_.size()));
    if (!known) {
        normal = normalWebAddress(utf8);
        if (!normal) {
            last_ = std::move(utf8);
            return Verdict::NotWeb;
        }
        utf8 = std::move(normal->text);
    }
    Verdict verdict = Verdict::Taken;
    // remember() must come last because it records what it is asked about. An address out of scope
    // here can then still be taken later under a scope that covers it.
    if (utf8.size() > kMaxUrlLength)
        verdict = Verdict::TooLong;
    else if (!scope.empty() && !utf8.starts_with(scope))
        verdict = Verdict::OutOfScope;
    else if (!remember(utf8))
        verdict = Verdict::Repeat;
    if (verdict != Verdict::Taken) {
        last_ = std::move(utf8);
        return verdict;
    }
    const std::size_t group = known ? lastGroup_ : groupFor(*normal, utf8);
    groups_[group].urls.push_back(std::move(utf8));
    ++waiting_;
    return Verdict::Taken;
}

void UrlGroups::dropSent(Group& group, std::size_t count) {
    // The clamp keeps both the erase and waiting_ within what the group holds.
    count = std::min(count, group.urls.size());
    group.urls.erase(group.urls.begin(), group.urls.begin() + static_cast<std::ptrdiff_t>(count));
    waiting_ -= count;
}

std::string sitemapScope(std::string_view address) {
    const auto normal = normalWebAddress(address);
    if (!normal)
        return {};
    const std::string& text = normal->text;
    const std::size_t pathEnd = std::min(text.find_first_of("?#", normal->pathStart), text.size());
    const std::size_t lastSlash = text.rfind('/', pathEnd - 1);
    return text.substr(0, lastSlash + 1);
}

} // namespace torvane
