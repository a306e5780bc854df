/*
 * Checks how web addresses are brought to one normal form, sorted by site and kept free of
 * repeats. Each test hands addresses to UrlGroups or to the free functions and compares text,
 * verdicts and counts. Because groups are compared in the order their sites first turned up, the
 * order of the add calls is part of what is tested. Sent addresses leave a group through dropSent,
 * yet they still count as taken and still block a repeat.
 */
#include "indexnow/UrlGroups.h"

#include <gtest/gtest.h>

using namespace torvane;
using Strings = std::vector<std::string>;
using Verdict = UrlGroups::Verdict;

namespace {

TEST(WebAddressTest, AddressesGoOutInTheirRfc3986Form) {
    // Scheme, host case, default port and international host names are normalised, while a port
    // such as 8080 stays. Existing escapes such as %7E are kept as written, but a percent sign
    // with no hex digits after it becomes %25, so "100%" gives "100%25".
    const struct {
        const char* given;
        const char* normal; // "" for no address
    } cases[] = {
        {"https://S.Example:443/caf\xc3\xa9 1", "https://s.example/caf%C3%A9%201"},
        {"HTTP://b\xc3\xbc"
         "cher.example:80/\xc3\xbc?q=a b#f",
         "http://xn--bcher-kva.example/%C3%BC?q=a%20b#f"},
        {"https://s.example/%7Euser/%C3%A9/100%", "https://s.example/%7Euser/%C3%A9/100%25"},
        {"https://s.example/<a>\"{x}\"", "https://s.example/%3Ca%3E%22%7Bx%7D%22"},
        {"https://s.example", "https://s.example/"},
        {"https://s.example?x=1", "https://s.example/?x=1"},
        {"http://s.example:8080/a", "http://s.example:8080/a"},
        {"http://[::1]:81/a", "http://[::1]:81/a"},
        {"https://u@s.example/", "https://u@s.example/"},
        {"mailto:a@s.example", ""},
        {"s.example/x", ""},
        {"ftp://s.example/", ""},
        {"https:///x", ""},
        {"https://s.example:port/", ""},
        {"https://a b.example/", ""},
    };
    for (const auto& c : cases) {
        const auto normal = normalWebAddress(c.given);
        EXPECT_EQ(normal ? normal->text : "", c.normal) << c.given;
    }
    // The literal is split because a hex escape swallows every hex digit after it: \xbc followed
    // directly by "cher" would take in the c as well.
    EXPECT_EQ(normalWebAddress("https://b\xc3\xbc"
                               "cher.example:8443/x")
                  ->site.origin(),
              "https://xn--bcher-kva.example:8443");
}

TEST(UrlGroupsTest, AddressesGoToTheirSiteOnceInTheOrderFirstSeen) {
    UrlGroups groups;
    for (const char* url : {"https://s.example/", "http://s.example/", "https://S.Example/b",
                            "https://s.example:443/", "https://s.example:8443/",
                            "https://s.example.evil.example/", "https://s.example@t.example/",
                            "https://s.example/caf\xc3\xa9 1", "https://s.example/caf%C3%A9%201"})
        groups.add(url);
    ASSERT_EQ(groups.groups().size(), 5u);
    EXPECT_EQ(groups.groups()[0].site.origin(), "https://s.example");
    EXPECT_EQ(groups.groups()[0].urls, (Strings{"https://s.example/", "https://s.example/b",
                                                "https://s.example/caf%C3%A9%201"}));
    EXPECT_EQ(groups.groups()[1].site.origin(), "http://s.example");
    EXPECT_EQ(groups.groups()[2].site.origin(), "https://s.example:8443");
    EXPECT_EQ(groups.groups()[3].site.host, "s.example.evil.example");
    EXPECT_EQ(groups.groups()[4].site.host, "t.example");
    EXPECT_EQ(groups.taken(), 7u);
}

TEST(UrlGroupsTest, EachAddressGetsItsVerdict) {
    UrlGroups groups;
    const std::string scope = "https://s.example/sub/";
    const struct {
        std::string url;
        Verdict verdict;
    } cases[] = {
        {"https://s.example/sub/a", Verdict::Taken},
        {"https://S.EXAMPLE/sub/a", Verdict::Repeat},
        {"https://s.example/sub", Verdict::OutOfScope},
        {"https://s.example/other/sub/a", Verdict::OutOfScope},
        {"http://s.example/sub/a", Verdict::OutOfScope},
        {"https://s.example:8443/sub/a", Verdict::OutOfScope},
        {"https://s.example/sub/" + std::string(2048 - 22, 'x'), Verdict::Taken},
        {"https://s.example/sub/" + std::string(2048 - 21, 'y'), Verdict::TooLong},
        {"https://s.example/sub/\xc3\xa9" + std::string(2048 - 27, 'z'), Verdict::TooLong},
        {"/sub/relative", Verdict::NotWeb},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groups.add(c.url, scope), c.verdict) << c.url.substr(0, 40);
    // Without a scope, an address outside the folder is taken.
    EXPECT_EQ(groups.add("https://s.example/other"), Verdict::Taken);
}

TEST(UrlGroupsTest, RepeatsAreDroppedAcrossSitesAndAfterTheyWereSent) {
    UrlGroups groups;
    // Two sites in turn, then every address again: far more than the index holds at first.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i)
            groups.add("https://" + std::string(i % 2 ? "a" : "b") + ".example/" +
                       std::to_string(i));
        // The first round drops 100 sent addresses from each of the two groups, leaving 4800 of
        // 5000 waiting. The second round adds only repeats and drops none. Even numbers go to b,
        // so its first 100 end at 198 and 200 leads.
        for (UrlGroups::Group& group : groups.groups())
            groups.dropSent(group, round == 0 ? 100 : 0);
    }
    ASSERT_EQ(groups.groups().size(), 2u);
    EXPECT_EQ(groups.taken(), 5000u);
    EXPECT_EQ(groups.waiting(), 4800u);
    EXPECT_EQ(groups.groups()[0].urls[0], "https://b.example/200");
    EXPECT_EQ(groups.groups()[1].urls.back(), "https://a.example/4999");
}

TEST(SitemapScopeTest, TheFolderOfTheSitemapsAddress) {
    // The folder ends at the last slash of the path; slashes in the query do not count.
    EXPECT_EQ(sitemapScope("https://S.example:443/sub/map.xml?x=/a/"), "https://s.example/sub/");
    EXPECT_EQ(sitemapScope("http://s.example/sitemap.xml"), "http://s.example/");
    EXPECT_EQ(sitemapScope("http://s.example"), "http://s.example/");
    EXPECT_EQ(sitemapScope(""), "");
}

} // namespace
