/*
 * Runs the built program's page command as a child process in a temporary base directory and
 * compares the HTML it writes with the text the page builders give for the same site. The site and
 * the stored forwarding reach the child through files, so a test writes them before it calls
 * page(). Exit code 0 means a page was written, 1 that the request was refused or the file could
 * not be written, and 2 a usage error.
 */
#include "pagebuilder/EntryPage.h"
#include "pagebuilder/ModernPage.h"
#include "settings/SettingsStore.h"
#include "site/ProfileStore.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "util/FileIo.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

class PageCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(base());
        site.url2 = "www.example.com/";
        site.title = "Example Widgets";
        site.desc = "not used: the page takes the title";
        // Each slot gets a keyword of its own, kw1 for slot 0 and so on, so that no two can be
        // mistaken for each other.
        for (int i = 0; i < SiteRecord::kKeywordCount; ++i)
            site.keys[static_cast<size_t>(i)] = "kw" + std::to_string(i + 1);
        // The child reads the site from this file, not from the member: a test that changes `site`
        // has to write it again before the next run.
        ProfileStore(base()).writeLastSite(site);
    }

    std::filesystem::path base() const { return dir / "base"; }
    test::CommandResult page(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"page"};
        all.insert(all.end(), args.begin(), args.end());
        return test::runTorvane(all, base(), {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    }
    // Saved below the folder that page() names in XDG_CONFIG_HOME, which is where the child looks
    // for its settings.
    void storeForward(bool on) const {
        AppSettings settings;
        settings.pbForward = on;
        SettingsStore(dir / "config/Software/Quillon/Torvane.ini").save(settings);
    }
    // Link and image repeat the arguments of the test that compares with this page; the rest comes
    // from the site in memory.
    EntryPage expectedPage(bool forward) const {
        EntryPage expected;
        expected.fillFromSite(site);
        expected.link = "http://www.example.com/";
        expected.image = "logo.gif";
        expected.forward = forward;
        return expected;
    }

    test::TempDir dir;
    SiteRecord site;
};

TEST_F(PageCommandTest, BuildsThePageFromTheCurrentSiteWithTheStoredForwarding) {
    // With forwarding stored as on, the first run shows the stored value in use and the second
    // shows --no-forward overruling it.
    storeForward(true);
    // The command does not make missing folders for its output; without this one the run would end
    // with exit code 1.
    std::filesystem::create_directories(base() / "out");
    const auto stored = page(
        {"--out", "out/siteindex.htm", "--link", "http://www.example.com/", "--image", "logo.gif"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    // The message repeats the path as it was typed, not the full one it stands for.
    EXPECT_EQ(stored.out, "An HTML file named: out/siteindex.htm has been created.  Make sure this "
                          "is in a directory with your web documents and add it to your site "
                          "database for submission.\n");
    EXPECT_EQ(test::TempDir::readPath(base() / "out/siteindex.htm"),
              entryPageText(expectedPage(true)));

    // Writes to the same file again, so this run also has to replace an existing page.
    const auto chosen = page({"--out", "out/siteindex.htm", "--link", "http://www.example.com/",
                              "--image", "logo.gif", "--no-forward"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(test::TempDir::readPath(base() / "out/siteindex.htm"),
              entryPageText(expectedPage(false)));
}

// --out naming a symbolic link (the web server's folder, linked from home): the page goes to
// the link's target, and the link stays a link.
TEST_F(PageCommandTest, AnOutputThatIsALinkWritesItsTarget) {
    std::filesystem::create_directories(dir / "www");
    writeFileAtomic(dir / "www/index.htm", "old page");
    std::filesystem::create_symlink("../www/index.htm", base() / "index.htm");

    const auto written = page({"--out", "index.htm", "--link", "http://www.example.com/"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_TRUE(std::filesystem::is_symlink(base() / "index.htm"));
    EXPECT_NE(test::TempDir::readPath(dir / "www/index.htm").find("<TITLE>Example Widgets"),
              std::string::npos);
}

TEST_F(PageCommandTest, ModernWritesTheModernPageAndNeverForwards) {
    storeForward(true);
    const auto written =
        page({"--out", "modern.html", "--link", "https://www.example.com/", "--modern"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EntryPage expected;
    fillModernPageFromSite(expected, site);
    expected.link = "https://www.example.com/";
    EXPECT_EQ(test::TempDir::readPath(base() / "modern.html"), modernPageText(expected, site));

    // A relative link is refused with 1, whereas --modern beside either forwarding option is a
    // usage error, even --no-forward.
    const auto relative = page({"--out", "modern.html", "--link", "index.html", "--modern"});
    EXPECT_EQ(relative.exitCode, 1);
    EXPECT_NE(relative.err.find("full address"), std::string::npos) << relative.err;
    EXPECT_EQ(page({"--out", "m.html", "--modern", "--forward"}).exitCode, 2);
    EXPECT_EQ(page({"--out", "m.html", "--modern", "--no-forward"}).exitCode, 2);
}

TEST_F(PageCommandTest, RefusalsWriteErrorsAndUsage) {
    std::filesystem::create_directories(base() / "out");
    // Leaving --link out is refused, but an empty --link, as below, passes this check and the next
    // complaint is about the title.
    const auto untouchedLink = page({"--out", "out/a.htm"});
    EXPECT_EQ(untouchedLink.exitCode, 1);
    EXPECT_EQ(untouchedLink.err,
              "You Must Enter your home page, or a page this file will link to.\n");
    EXPECT_FALSE(std::filesystem::exists(base() / "out/a.htm"));

    site.title.clear();
    ProfileStore(base()).writeLastSite(site);
    const auto noTitle = page({"--out", "out/a.htm", "--link", ""});
    EXPECT_EQ(noTitle.exitCode, 1);
    EXPECT_EQ(noTitle.err, "You Must Enter a Site Title.\n");
    EXPECT_TRUE(noTitle.out.empty());

    // With a title again, the missing output folder is the one thing left to fail.
    site.title = "T";
    ProfileStore(base()).writeLastSite(site);
    const auto unwritable = page({"--out", "missing/folder/a.htm", "--link", ""});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("missing/folder"), std::string::npos) << unwritable.err;
    EXPECT_TRUE(unwritable.out.empty());

    EXPECT_EQ(page({"--link", "http://x/"}).exitCode, 2);
    EXPECT_EQ(page({"--out", "a.htm", "--forward", "--no-forward"}).exitCode, 2);
    EXPECT_EQ(page({"--out"}).exitCode, 2);
}

} // namespace
