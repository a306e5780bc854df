/*
 * Runs the real program as a child process and checks the settings command from outside: exit
 * code, output, error text and the bytes of the settings file. Each call of run() starts a new
 * process, so what one call stores reaches the next only through the file in the test's temporary
 * folder. Without arguments the command lists the settings, with a name it prints one, and with a
 * name and a value it stores it. Refused input gives exit code 2 and leaves the file as it was.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

using namespace torvane;

namespace {

// The order of the fields matters, as run() fills them by position. The two texts are read into
// strings at once, because the next run overwrites the files they come from.
struct Result {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs `torvane settings ARGS` with its configuration folder inside the temporary folder.
class SettingsCommandTest : public ::testing::Test {
protected:
    test::TempDir dir;

    // `input` is the command's standard input.
    Result run(const std::vector<std::string>& args, const std::string& input = "") {
        // Written even when empty, so the command meets an end of input instead of waiting on the
        // terminal of whoever runs the tests.
        dir.write("in", input);
        // The shell accepts the redirection and the variable assignments ahead of the program
        // name, and the variables then hold for this one process only.
        std::string command = "<'" + (dir / "in").string() + "' XDG_CONFIG_HOME='" +
                              (dir / "config").string() + "' TORVANE_BASE_DIR='" +
                              dir.path().string() + "' '" + TORVANE_BINARY + "' settings";
        // Single quotes carry empty values, spaces and line breaks through the shell unchanged. An
        // argument that itself contains a single quote would end the quoting, so tests must not
        // pass one.
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        command += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code, so it has to be unpacked. A command
        // that did not exit normally gives -1, which matches none of the expected codes.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.read("out"), dir.read("err")};
    }
    // Returns the raw bytes, so that the CR LF line ends and the blank line at the end are checked
    // as well.
    std::string stored() const { return dir.read("config/Software/Quillon/Torvane.ini"); }
};

} // namespace

TEST_F(SettingsCommandTest, ListsEverySettingInStoredOrder) {
    // The names are in other capitals and the flag is in hex, yet the listing shows the standard
    // name and "Proxy=1". The settings that are absent here appear with their defaults.
    dir.write("config/Software/Quillon/Torvane.ini", "[init]\r\nproxy=0x1\r\nGoldName=Acme\r\n");
    const Result listed = run({});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "GoldName=Acme\n"
                          "GoldURL=https://torvane.example/\n"
                          "Proxy=1\n"
                          "ProxyServer=\n"
                          "ProxyPort=80\n"
                          "AutoMail=0\n"
                          "AutoHTML=0\n"
                          "AutoText=0\n"
                          "PBForward=0\n"
                          "SMTPServer=\n"
                          "EMAILaddr=\n"
                          "EMAILFrom=Torvane by Quillon\n"
                          "EMAILSubject=Torvane Report\n"
                          "WAVSubmission=0\n"
                          "WAVSiteRun=0\n"
                          "WAVComplete=0\n"
                          "WAVFailure=0\n"
                          "SubmissionWAV=\n"
                          "SiteRunWAV=\n"
                          "CompleteWAV=\n"
                          "FailureWAV=\n"
                          "RequestTimeout=120\n"
                          "TransferDeadline=600\n"
                          "UpdateTls=try\n"
                          "ParallelRequests=1\n"
                          "IndexNowKey=\n"
                          "IndexNowKeyLocation=\n"
                          "SmtpSecurity=none\n"
                          "SmtpUser=\n"
                          "SmtpPassword=\n"
                          "SearXNGInstance=\n"
                          "BraveSearchKey=\n"
                          "SerpApiKey=\n"
                          // One daily limit for each rank engine of data/rank (here the
                          // installed ones: the base directory has none).
                          "RankDailyLimit.Brave=\n"
                          "RankDailyLimit.SearXNG=\n"
                          "RankDailyLimit.SerpApi=\n");
}

TEST_F(SettingsCommandTest, ARankEnginesDailyLimitIsStoredUnderTheEnginesOwnName) {
    // Typed in small letters, but the line in the file gets the engine's own spelling, "Brave".
    EXPECT_EQ(run({"rankdailylimit.brave", "2000"}).exitCode, 0);
    EXPECT_EQ(run({"RankDailyLimit.SerpApi", "0"}).exitCode, 0);
    // Only the settings that were given are written; the defaults of the others do not appear in
    // the file.
    EXPECT_EQ(stored(), "[init]\r\nRankDailyLimit.Brave=2000\r\nRankDailyLimit.SerpApi=0\r\n\r\n");
    EXPECT_EQ(run({"RANKDAILYLIMIT.BRAVE"}).out, "2000\n");
    // An engine without a limit is still listed, with an empty value.
    EXPECT_NE(run({}).out.find("RankDailyLimit.Brave=2000\nRankDailyLimit.SearXNG=\n"),
              std::string::npos);
    EXPECT_EQ(run({"RankDailyLimit.Brave", ""}).exitCode, 0); // no limit
    EXPECT_EQ(run({"RankDailyLimit.Brave"}).out, "\n");

    const Result misspelt = run({"RankDailyLimit.Brvae", "10"});
    EXPECT_EQ(misspelt.exitCode, 2);
    EXPECT_NE(misspelt.err.find("no rank engine named 'Brvae'"), std::string::npos);
    // "10 a day" starts with a number, so this also shows that the whole text has to be one.
    for (const char* bad : {"-1", "many", "10 a day"}) {
        const Result refused = run({"RankDailyLimit.Brave", bad});
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_NE(refused.err.find("takes a whole number of requests a day"), std::string::npos);
    }
    // The refused calls changed nothing. The cleared limit keeps its line with an empty value
    // instead of losing it.
    EXPECT_EQ(stored(), "[init]\r\nRankDailyLimit.Brave=\r\nRankDailyLimit.SerpApi=0\r\n\r\n");
}

TEST_F(SettingsCommandTest, StoresAndPrintsOneSettingByNameInAnyCase) {
    EXPECT_EQ(run({"goldname", "My Agency"}).exitCode, 0);
    EXPECT_EQ(run({"AUTOHTML", "1"}).exitCode, 0);
    EXPECT_EQ(stored(), "[init]\r\nGoldName=My Agency\r\nAutoHTML=1\r\n\r\n");
    EXPECT_EQ(run({"GoldName"}).out, "My Agency\n");
    EXPECT_EQ(run({"autohtml"}).out, "1\n");
    // ProxyPort was never stored, so its default is printed.
    EXPECT_EQ(run({"ProxyPort"}).out, "80\n");
}

// Covers unknown names for reading and for storing, bad flags, numbers, words and one argument too
// many. For ParallelRequests, 0 and 65 are both out of range. The line break in "a\nProxy=1" would
// otherwise add a second line to the file and switch the proxy on.
TEST_F(SettingsCommandTest, RefusesUnknownNamesAndBadFlagValues) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"NoSuchSetting"},
                                               {"NoSuchSetting", "1"},
                                               {"Proxy", "2"},
                                               {"Proxy", "yes"},
                                               {"RequestTimeout", "soon"},
                                               {"RequestTimeout", "-1"},
                                               {"TransferDeadline", "later"},
                                               {"UpdateTls", "never"},
                                               {"ParallelRequests", "0"},
                                               {"ParallelRequests", "65"},
                                               {"ParallelRequests", "many"},
                                               {"GoldName", "a\nProxy=1"},
                                               {"GoldName", "x", "extra"}}) {
        const Result refused = run(args);
        EXPECT_EQ(refused.exitCode, 2) << args[0];
        EXPECT_FALSE(refused.err.empty()) << args[0];
    }
    // All the calls share one folder, so a single value that had been stored would have left the
    // file here.
    EXPECT_FALSE(std::filesystem::exists(dir / "config/Software/Quillon/Torvane.ini"));
}

TEST_F(SettingsCommandTest, ThePasswordIsStoredButNeverShownAndCanComeFromStandardInput) {
    EXPECT_EQ(run({"SmtpSecurity", "starttls"}).exitCode, 0);
    // The refused value must not replace "starttls", which the stored text below confirms.
    EXPECT_EQ(run({"smtpsecurity", "ssl"}).exitCode, 2);
    EXPECT_EQ(run({"SmtpUser", "owner@example.com"}).exitCode, 0);
    // "-" keeps the password out of the command line: it is read from standard input.
    const Result typed = run({"SmtpPassword", "-"}, "pa55 word\n");
    EXPECT_EQ(typed.exitCode, 0) << typed.err;
    EXPECT_EQ(stored(), "[init]\r\nSmtpSecurity=starttls\r\nSmtpUser=owner@example.com\r\n"
                        "SmtpPassword=pa55 word\r\n\r\n");

    // The mask has eight characters and the password nine, so the output does not give away the
    // length.
    EXPECT_EQ(run({"SmtpPassword"}).out, "********\n");
    const Result listed = run({});
    EXPECT_NE(listed.out.find("SmtpUser=owner@example.com\nSmtpPassword=********\n"),
              std::string::npos);
    // Looks for a piece of the password anywhere in the listing, not just on its own line.
    EXPECT_EQ(listed.out.find("pa55"), std::string::npos);
    EXPECT_EQ(run({
                      "SmtpPassword",
                      "",
                  })
                  .exitCode,
              0);
    EXPECT_EQ(run({"SmtpPassword"}).out, "\n"); // none set: nothing to hide

    // Only its owner may read the file that holds it.
    const auto permissions =
        std::filesystem::status(dir / "config/Software/Quillon/Torvane.ini").permissions();
    // The comparison is exact: any further permission, for the group, for others or to execute,
    // makes it fail.
    EXPECT_EQ(permissions,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
