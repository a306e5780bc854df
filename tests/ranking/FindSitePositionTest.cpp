#include "ranking/FindSitePosition.h"

#include <gtest/gtest.h>

#include <string>

namespace torvane {
namespace {

using namespace std::string_literals;

struct ScanCase {
    const char* name;
    std::string page;
    std::string marker;
    std::string terminator;
    std::string site;
    int expected;
};

class FindSitePositionCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FindSitePositionCases, Scan) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(FindSitePosition(c.page, c.marker, c.terminator, c.site), c.expected);
}

// Three results in the Lycos form: marker "%]", link up to the next space.
const std::string kLycosPage = "<b>99%]</b> <a href=http://www.alpha.example/ >Alpha</a>\r\n"
                               "<b>80%]</b> <a href=http://www.beta.example/x >Beta</a>\r\n"
                               "<b>75%]</b> <a href=http://www.gamma.example/ >Gamma</a>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Pages, FindSitePositionCases,
    ::testing::Values(
        ScanCase{"ThirdResult", kLycosPage, "%]", " ", "www.gamma.example", 3},
        ScanCase{"FirstOfTwoMatches", kLycosPage, "%]", " ", "example", 1},
        ScanCase{"SiteInCapitalsMatchesSmallLetters", kLycosPage, "%]", " ", "WWW.Beta.EXAMPLE", 2},
        ScanCase{"NotOnThePage", kLycosPage, "%]", " ", "www.delta.example", 0},
        ScanCase{"EmptySiteIsNeverFound", kLycosPage, "%]", " ", "", 0},
        ScanCase{"EmptyPage", "", "%]", " ", "www.alpha.example", 0},
        ScanCase{"NoMarker", "<a href=\"http://www.alpha.example/\">", "%]", " ",
                 "www.alpha.example", 0},
        ScanCase{"MarkerWithoutLink", "<b>99%]</b> no links here", "%]", " ", "here", 0},
        ScanCase{"CutMidMarker", "<a href=\"http://www.alpha.example/\"> 99%", "%]", " ",
                 "www.alpha.example", 0},
        // A link written "HTTP:" is no link: the first result takes the next "http:" instead,
        // so the site of the second result counts as the first.
        ScanCase{"CapitalSchemeIsNoLink",
                 "1%] HTTP://www.alpha.example/ 2%] http://www.beta.example/ ", "%]", " ",
                 "www.beta.example", 1},
        // With no terminator after it, a link runs to the end of the page and holds everything
        // further down.
        ScanCase{"LinkWithoutTerminatorRunsToTheEnd",
                 "HREF=\"http://www.alpha.example/\">Alpha HREF=\"http://www.beta.example/\">",
                 "HREF", "<b>", "www.beta.example", 1},
        // The next result is looked for from the terminator on, so a marker that begins inside
        // the terminator still counts.
        ScanCase{"MarkerInsideTerminator", "X http://a.example/ X http://b.example/", "X", "X",
                 "b.example", 2},
        // Results are counted by marker, however far apart; bytes above 127 and NULs are plain.
        ScanCase{"BinaryBetweenResults",
                 "\0\xff\x80%]\0 http://a.example/ \xfe\x01%] http://b.example/ "s, "%]", " ",
                 "B.EXAMPLE", 2},
        ScanCase{"EmptyMarkerMatchesNothing", kLycosPage, "", " ", "www.alpha.example", 0}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

TEST(FindSitePosition, CountsEveryResultOfALongPage) {
    std::string page;
    for (int i = 1; i <= 5000; ++i)
        page += "<dt><font size=-1><b>" + std::to_string(i) + ". <a href=\"http://www.r" +
                std::to_string(i) + ".example/ >R</a>\r\n";
    EXPECT_EQ(FindSitePosition(page, "<dt><font size=-1><b>", " ", "www.r4321.example/"), 4321);
    // Without a space after each link, a link runs on into the next result, which is then not
    // counted on its own.
    const std::string runOn =
        "1%] http://a.example/>A</a><br>2%]<a href=http://b.example/>B</a> 3%] http://c.example/ ";
    EXPECT_EQ(FindSitePosition(runOn, "%]", " ", "c.example"), 2);
}

} // namespace
} // namespace torvane
