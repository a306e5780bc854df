#pragma once

#include "indexnow/WebAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvane {

// Page addresses sorted by the site they belong to, in the order first seen, each address once
// in a whole job: an IndexNow POST carries the URLs of one host only, with that site's key
// location. The URLs waiting to be sent are handed out and dropped (takeUrls) as they go, so a
// job of many sitemaps holds only what has not been sent; what was taken is remembered by a
// 64-bit hash alone (eight bytes an address; two different addresses of one job sharing a hash
// is a chance of about one in 10^7 at a million addresses).
class UrlGroups {
public:
    struct Group {
        WebAddress site; // scheme, host and port shared by every URL of the group
        std::vector<std::string> urls;
    };

    // What became of an address.
    enum class Verdict {
        Taken,
        Repeat,     // taken before in this job
        NotWeb,     // not an absolute http or https address with a host
        TooLong,    // longer than kMaxUrlLength once in its normal form
        OutOfScope, // not under the scope given
    };

    static constexpr std::size_t kMaxUrlLength = 2048;

    // Adds a page address (UTF-8) in its normal form (normalWebAddress). `scope`, when not
    // empty, is the normal form of a folder ("https://s.example/sub/") that the address must lie
    // in.
    // An address in its normal form already is kept as given, without a copy.
    Verdict add(std::string utf8, std::string_view scope = {});
    // The normal form of the address add() was last given, or the text itself when it had none.
    const std::string& lastAddress() const { return last_; }

    const std::vector<Group>& groups() const { return groups_; }
    std::vector<Group>& groups() { return groups_; }
    // Addresses waiting in the groups.
    std::size_t waiting() const { return waiting_; }
    // Every address taken in the job.
    std::size_t taken() const { return taken_; }
    // Drops `count` addresses from the front of a group's list, once they are sent.
    void dropSent(Group& group, std::size_t count);
    bool empty() const { return groups_.empty(); }

private:
    // The group of the address whose normal form is `text`.
    std::size_t groupFor(const NormalAddress& address, const std::string& text);
    bool remember(std::string_view url);
    void grow();

    std::vector<Group> groups_;
    std::unordered_map<std::string, std::size_t> byOrigin_;
    // The hash of every address taken; 0 marks a free slot. Open to linear probing, kept at most
    // half full.
    std::vector<std::uint64_t> seen_;
    std::size_t taken_ = 0;
    std::size_t waiting_ = 0;
    std::string last_;
    // Sitemaps list one site's pages one after another: an address that starts with the last
    // site's origin and a "/" and needs no escape is in its normal form already, and belongs to
    // that site's group without a full parse.
    std::string lastPrefix_;
    std::size_t lastGroup_ = 0;
};

// The folder a sitemap read from `address` may list URLs of, in normal form:
// "SCHEME://HOST[:PORT]/PATH/" up to the last "/" of its path; empty when `address` is none.
std::string sitemapScope(std::string_view address);

} // namespace torvane
