#include "indexnow/UrlGroups.h"

#include <gtest/gtest.h>

using namespace torvane;
using Strings = std::vector<std::string>;

namespace {

TEST(UrlGroupsTest, AddressesGoToTheirSiteOnceInTheOrderFirstSeen) {
    UrlGroups groups;
    for (const char* url : {"https://s.example/", "http://s.example/", "https://S.Example/b",
                            "https://s.example/", "https://s.example:8443/",
                            "https://s.example.evil.example/", "https://s.example@t.example/",
                            "https://s.example/caf\xc3\xa9 1", "ftp://s.example/", "s.example/x"})
        groups.add(url);
    ASSERT_EQ(groups.groups().size(), 5u);
    EXPECT_EQ(groups.groups()[0].site.origin(), "https://s.example");
    EXPECT_EQ(groups.groups()[0].urls, (Strings{"https://s.example/", "https://S.Example/b",
                                                "https://s.example/caf%C3%A9%201"}));
    EXPECT_EQ(groups.groups()[1].site.origin(), "http://s.example");
    EXPECT_EQ(groups.groups()[2].site.origin(), "https://s.example:8443");
    EXPECT_EQ(groups.groups()[3].site.host, "s.example.evil.example");
    EXPECT_EQ(groups.groups()[4].site.host, "t.example");
    EXPECT_EQ(groups.urlCount(), 7u);
    EXPECT_FALSE(groups.add("mailto:a@s.example"));
}

TEST(UrlGroupsTest, RepeatsAreDroppedAcrossSitesAndAsTheIndexGrows) {
    UrlGroups groups;
    // Two sites in turn, then every address again: far more than the index holds at first.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5000; ++i)
            EXPECT_TRUE(groups.add("https://" + std::string(i % 2 ? "a" : "b") + ".example/" +
                                   std::to_string(i)));
    ASSERT_EQ(groups.groups().size(), 2u);
    EXPECT_EQ(groups.urlCount(), 5000u);
    EXPECT_EQ(groups.groups()[0].urls.size(), 2500u);
    EXPECT_EQ(groups.groups()[0].urls[1], "https://b.example/2");
    EXPECT_EQ(groups.groups()[1].urls.back(), "https://a.example/4999");
}

} // namespace
