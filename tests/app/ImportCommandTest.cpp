/*
 * Runs the import command as a child process on a temporary base directory and checks its exit
 * code, its output, what it stored and what it posted. The fixture lays out two engines that point
 * at a local HTTP server and two batch files, one with a PROFILE line and one without. A test
 * calls import(), which returns once the process has ended, and then reads the results back
 * through ProfileStore or the server's list of requests.
 */
#include "site/ProfileStore.h"
#include "support/ChildProcess.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace torvane;

namespace {

class ImportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("base/data/sites.tvx", "Alpha\r\nBeta\r\n");
        // Both engines take their ACTION from server, a member that is already constructed when
        // SetUp runs, so whatever the command submits arrives there.
        for (const char* engine : {"Alpha", "Beta"})
            dir.write(std::string("base/data/") + engine + ".tvx",
                      "[SITE]\r\nACTION=" + server.url("/ok") +
                          "\r\nMETHOD=POST\r\nURL=http://engine.example/\r\n[Fields]\r\n"
                          "URL=url\r\nTITLE=title\r\n[ExtraFields]\r\nextrafields=0\r\n");
        dir.write("base/batch/one.ini", "[Torvane Profile]\r\nPROFILE=One\r\nFORWARD=http://\r\n"
                                        "URL=one.example/\r\nTITLE=OneTitle\r\n");
        // With no PROFILE line this file is read as a site but gets no name in the store. The
        // expectations about names, the current site and the submitted requests rest on that
        // difference from one.ini.
        dir.write("base/batch/two.ini", "[Torvane Profile]\r\nFORWARD=http://\r\n"
                                        "URL=two.example/\r\nTITLE=TwoTitle\r\n");
    }

    std::filesystem::path base() const { return dir / "base"; }
    test::CommandResult import(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"import"};
        all.insert(all.end(), args.begin(), args.end());
        // The config home lies in the temporary directory, which keeps the user's own settings out
        // of the run.
        return test::runTorvane(all, base(), {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    }

    test::TempDir dir;
    test::HttpTestServer server;
};

TEST_F(ImportCommandTest, SavesTheNamedFilesAndSaysSo) {
    const auto result = import({"two.ini", "one.ini"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Batch Diretcory profiles have been saved as Torvane Profiles.\n");
    const ProfileStore store(base());
    // Both files were imported, yet only the one with a PROFILE line is listed.
    EXPECT_EQ(store.names(), std::vector<std::string>{"One"});
    EXPECT_EQ(store.readprofile("One").record.title, "OneTitle");
    EXPECT_TRUE(server.requests().empty());
}

// The last file imported (in the window's order) becomes the current site, as the window shows
// it; files that are no import files are named in warnings, and the message stays as it is.
TEST_F(ImportCommandTest, TheLastImportedSiteIsCurrentAndNonImportFilesAreNamed) {
    dir.write("base/batch/notes.txt", "PROFILE=Loose\r\nTITLE=Loose\r\n");
    // The length is given because the data holds zero bytes: built from the literal alone, the
    // string would stop at the first of them, after 8 bytes.
    dir.write("base/batch/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const auto result = import({"two.ini", "notes.txt", "logo.png", "one.ini"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Batch Diretcory profiles have been saved as Torvane Profiles.\n");
    EXPECT_EQ(result.err, "torvane import: warning: logo.png is not a text file; it was read as a "
                          "site of defaults and not saved.\n"
                          "torvane import: warning: notes.txt has no [Torvane Profile] section; "
                          "it was read as a site of defaults and not saved.\n");
    const SiteRecord current = ProfileStore(base()).readLastSite();
    EXPECT_EQ(current.title, "TwoTitle");
    EXPECT_EQ(current.url, "http://two.example/");
}

TEST_F(ImportCommandTest, SubmitsTheSavedSitesAndPrintsTheRun) {
    const auto result = import({"--submit", "all", "one.ini", "two.ini"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Submitted: Alpha\nSubmitted: Beta\nSubmission Complete.\n");
    // One saved site times two engines gives two requests. two.ini adds none, as it is not saved
    // without a PROFILE line, so both bodies carry one.example.
    ASSERT_EQ(server.requests().size(), 2u);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.body, "url=http%3A%2F%2Fone.example%2F&title=OneTitle&");

    // With --json the same run is one document, the lines on standard error.
    const auto json = import({"--submit", "all", "--json", "one.ini"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    ASSERT_EQ(document["sites"].size(), 1u);
    EXPECT_EQ(document["sites"][0]["site"], "http://one.example/");
    EXPECT_EQ(document["sites"][0]["engines"].size(), 2u);
    // Counts submissions and not sites: one site sent to two engines gives 2.
    EXPECT_EQ(document["summary"]["submitted"], 2);
    EXPECT_EQ(document["summary"]["ending"], "completed");

    // The major engines have no data files here: the run stops at the first.
    const auto major = import({"--submit", "major", "one.ini"});
    EXPECT_EQ(major.exitCode, 1);
    EXPECT_NE(major.err.find("Data file for "), std::string::npos) << major.err;
}

TEST_F(ImportCommandTest, UsageErrorsChangeNothing) {
    std::filesystem::create_symlink(base() / "batch/one.ini", base() / "batch/link.ini");
    // link.ini leads to a valid import file and ../batch/one.ini to an existing one, so these two
    // are refused for the kind of name they are and not because a file is absent.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"--submit", "some", "one.ini"},
                                               {"--submit"},
                                               {"--json", "one.ini"}, // --json needs --submit
                                               {"missing.ini"},
                                               {"link.ini"},
                                               {"../batch/one.ini"},
                                               {"--loud", "one.ini"}}) {
        const auto result = import(args);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(args);
    }
    // The cases share one base directory, so a profile folder made by any of them would still be
    // here after the loop.
    EXPECT_FALSE(std::filesystem::exists(base() / "sites"));
}

} // namespace
