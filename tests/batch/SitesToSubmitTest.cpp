/*
 * Pins the rules of the list of addresses waiting to be submitted. Order ignores case, but
 * duplicates are judged by exact text. Adding refuses empty and repeated addresses and reports
 * this in its result, while insert and replace let both in and still sort. The comparison behind
 * that order is tested on its own at the end.
 */
#include "batch/SitesToSubmit.h"

#include <gtest/gtest.h>

using namespace torvane;
using Entries = std::vector<std::string>;

TEST(SitesToSubmit, KeepsAlphabeticalOrderIgnoringCase) {
    SitesToSubmit sites;
    for (const char* address :
         {"http://b.example/", "HTTP://C.example/", "http://a.example/", "http://A.example/x"})
        EXPECT_TRUE(sites.add(address));
    EXPECT_EQ(sites.entries(), (Entries{"http://a.example/", "http://A.example/x",
                                        "http://b.example/", "HTTP://C.example/"}));
}

TEST(SitesToSubmit, AddIgnoresEmptyAndExactDuplicatesButNotCaseVariants) {
    SitesToSubmit sites;
    EXPECT_TRUE(sites.add("http://site.example/"));
    EXPECT_FALSE(sites.add("http://site.example/"));
    EXPECT_FALSE(sites.add(""));
    EXPECT_TRUE(sites.add("http://SITE.example/"));
    // Case variants compare equal in the order, so they stay in their order of arrival.
    EXPECT_EQ(sites.entries(), (Entries{"http://site.example/", "http://SITE.example/"}));
}

TEST(SitesToSubmit, CurrentSiteSkipsTheBareScheme) {
    SitesToSubmit sites;
    EXPECT_FALSE(sites.addCurrentSite("http://"));
    EXPECT_FALSE(sites.addCurrentSite(""));
    EXPECT_TRUE(sites.addCurrentSite("https://"));
    EXPECT_TRUE(sites.addCurrentSite("http://x.example/"));
    EXPECT_FALSE(sites.addCurrentSite("http://x.example/"));
    EXPECT_EQ(sites.size(), 2u);
}

TEST(SitesToSubmit, InsertKeepsDuplicatesAndReplaceTakesEveryLineSorted) {
    SitesToSubmit sites;
    sites.add("http://z.example/");
    sites.insert("http://z.example/");
    EXPECT_EQ(sites.size(), 2u);

    // The earlier contents are dropped. The empty line and the duplicate survive, and the empty
    // text sorts first.
    sites.replace({"http://b.example/", "", "http://a.example/", "http://b.example/"});
    EXPECT_EQ(sites.entries(),
              (Entries{"", "http://a.example/", "http://b.example/", "http://b.example/"}));

    sites.removeAt(1);
    // A position past the end is ignored.
    sites.removeAt(99);
    EXPECT_EQ(sites.entries(), (Entries{"", "http://b.example/", "http://b.example/"}));
}

TEST(SitesToSubmit, ComparesHighBytesByValue) {
    // 0xE9 is negative where char is signed and would then sort before 'a'; the bytes must be
    // compared as unsigned.
    EXPECT_TRUE(lessIgnoringCase("http://a", "http://\xE9"));
    // False in both directions means equal, as a sort needs for texts that differ only in case.
    EXPECT_FALSE(lessIgnoringCase("ABC", "abc"));
    EXPECT_FALSE(lessIgnoringCase("abc", "ABC"));
    EXPECT_TRUE(lessIgnoringCase("ab", "ABC"));
}
