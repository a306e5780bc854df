/*
 * Runs `submit` in a child process against a local HTTP server and checks what the program prints,
 * logs, reports and sends. The fixture stores one site profile, and each test writes small engine
 * data files whose target address decides the outcome: accepted, answered with 404, or never
 * answered. Settings reach the program through an ini file in the temporary configuration folder,
 * so they must be saved before it starts. The server's list of requests shows what was really
 * sent, which matters most where a run must stop early. Exit status tells a finished run (0) from
 * a failed or stopped one (1), a usage error (2) and Ctrl+C (130).
 */
#include "settings/SettingsStore.h"
#include "site/ProfileStore.h"
#include "submit/ErrorLog.h"
#include "support/ChildProcess.h"
#include "support/HttpTestServer.h"
#include "support/RawPeer.h"
#include "support/TempDir.h"
#include "support/TinyproxyFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

using namespace torvane;
using namespace std::chrono_literals;

namespace {

class SubmitCommandTest : public ::testing::Test {
protected:
    // The address is given in two parts, and updateUrl() has to run before the profile is saved
    // and before a test passes site.url to --site. Saving the profile is what lets the program
    // find the site by that address.
    void SetUp() override {
        std::filesystem::create_directories(base());
        site.url1 = "http://";
        site.url2 = "www.example.com/";
        site.title = "Example";
        site.updateUrl();
        ProfileStore(base()).save("Example profile", site);
    }

    std::filesystem::path base() const { return dir / "base"; }
    std::map<std::string, std::string> environment() const {
        return {{"XDG_CONFIG_HOME", (dir / "config").string()}};
    }
    // This path has to lie under the XDG_CONFIG_HOME of environment(); otherwise the program would
    // not see the settings a test saves.
    SettingsStore settingsStore() const {
        return SettingsStore(dir / "config/Software/Quillon/Torvane.ini");
    }

    // The path picks the result: /ok is accepted, /missing answers 404, and /stall keeps the
    // engine in progress until it is cancelled.
    void engine(const std::string& name, const std::string& path) {
        engineAt(name, server.url(path));
    }
    // ACTION is where the form is sent. The URL under [SITE] is the address the error log shows
    // for the engine, while the one under [Fields] names the form field, so a test can tell the
    // two addresses apart.
    void engineAt(const std::string& name, const std::string& address) {
        dir.write("base/data/" + name + ".tvx",
                  "[SITE]\r\nACTION=" + address +
                      "\r\nMETHOD=POST\r\nURL=http://engine.example/\r\n[Fields]\r\nURL=url\r\n"
                      "[ExtraFields]\r\nextrafields=0\r\n");
    }

    test::TempDir dir;
    test::HttpTestServer server;
    SiteRecord site;
};

TEST_F(SubmitCommandTest, SubmitsPrintsOutcomesAndWritesLogReportsAndStamp) {
    engine("Alpha", "/ok");
    engine("Beta", "/missing");
    ErrorLog(base() / "error.log").clear();
    AppSettings settings;
    settings.autoHtml = settings.autoText = true;
    settingsStore().save(settings);

    // Beta is named first but Alpha is printed first, so the order of the argument does not decide
    // the order of the run.
    const auto result = test::runTorvane({"submit", "--site", site.url, "--engines", "Beta,Alpha"},
                                         base(), environment());

    EXPECT_EQ(result.exitCode, 1) << result.err; // Beta failed
    // The run completes although Beta failed: the closing line is printed and only the exit status
    // shows the failure.
    EXPECT_EQ(result.out, "Submitted: Alpha\nFailed: Beta: 151: 404 Not Found\n"
                          "Submission Complete.\n");
    const std::string log = test::TempDir::readPath(base() / "error.log");
    EXPECT_NE(log.find("Error   : 151: 404 Not Found Site Name: Beta\r\n"
                       "URL     : http://engine.example/\r\nMethod  : POST\r\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(base() / "reports/Example.htm"));
    EXPECT_TRUE(std::filesystem::exists(base() / "reports/Example.txt"));
    EXPECT_NE(
        ProfileStore(base()).readprofile("Example profile").lastRunText.find("Last Submission: "),
        std::string::npos);
    // Rules out the placeholder for an unknown last run, whatever words that text holds.
    EXPECT_NE(ProfileStore(base()).readprofile("Example profile").lastRunText,
              ProfileStore::kUnknownLastRun);
}

// The document as the README shows it: the site with each engine's outcome and its reports,
// then the counts; the lines and "Submission Complete." are left out of standard output.
TEST_F(SubmitCommandTest, JsonHasEachEngineOfEachSiteTheReportsAndTheCounts) {
    engine("Alpha", "/ok");
    engine("Beta", "/missing");
    AppSettings settings;
    settings.autoHtml = true;
    settingsStore().save(settings);

    const auto result = test::runTorvane(
        {"submit", "--site", site.url, "--engines", "Beta,Alpha", "--json"}, base(), environment());

    EXPECT_EQ(result.exitCode, 1) << result.err;
    // With --json the closing line moves to standard error, so standard output can be parsed as
    // one document.
    EXPECT_NE(result.err.find("Submission Complete.\n"), std::string::npos) << result.err;
    const auto document = nlohmann::json::parse(result.out);
    // The sizes are asserted before the elements are read, because indexing a const json array
    // past its end is undefined behaviour.
    ASSERT_EQ(document["sites"].size(), 1u) << result.out;
    const auto& one = document["sites"][0];
    EXPECT_EQ(one["site"], site.url);
    // Only autoHtml is on, so the list holds the .htm report and no .txt one.
    EXPECT_EQ(one["reports"], nlohmann::json::array({(base() / "reports/Example.htm").string()}));
    ASSERT_EQ(one["engines"].size(), 2u);
    EXPECT_EQ(one["engines"][0]["engine"], "Alpha");
    EXPECT_EQ(one["engines"][0]["outcome"], "submitted");
    EXPECT_EQ(one["engines"][0]["status"], "");
    EXPECT_EQ(one["engines"][1]["engine"], "Beta");
    EXPECT_EQ(one["engines"][1]["outcome"], "failed");
    EXPECT_EQ(one["engines"][1]["status"], "151: 404 Not Found");
    // regex_match must cover the whole string, so a fraction of a second or a zone offset in place
    // of the Z would fail.
    for (const auto& engine : one["engines"])
        EXPECT_TRUE(std::regex_match(engine["time"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    const auto& summary = document["summary"];
    EXPECT_EQ(summary["submitted"], 1);
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["skipped"], 0);
    EXPECT_EQ(summary["sites"], 1);
    // "completed" describes the run as a whole and stands beside a failed count of 1.
    EXPECT_EQ(summary["ending"], "completed");
    // The duration differs from run to run, so only its type is checked.
    EXPECT_TRUE(summary["seconds"].is_number_integer());
}

TEST_F(SubmitCommandTest, GoesThroughTheStoredProxyWhosePortMayBeHexadecimal) {
    if (!test::TinyproxyFixture::available())
        GTEST_SKIP() << "tinyproxy is not installed";
    test::TinyproxyFixture proxy;
    engine("Alpha", "/ok");
    AppSettings settings;
    settings.proxyServer = proxy.host();
    std::ostringstream hexPort;
    // Port 8888, for example, is stored as 0x22b8.
    hexPort << "0x" << std::hex << proxy.port();
    settings.proxyPort = hexPort.str(); // start-up reads numbers in either form
    settingsStore().save(settings);

    const auto result = test::runTorvane({"submit", "--site", site.url, "--engines", "Alpha"},
                                         base(), environment());

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Asserted first because the next check reads element 0. The proxy adds its name to the Via
    // header, so finding it there proves the request did not go straight to the server.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].header("Via").find(test::TinyproxyFixture::viaName),
              std::string::npos);
}

TEST_F(SubmitCommandTest, CtrlCCancelsTheEngineInProgress) {
    engine("Slow", "/stall");
    ErrorLog(base() / "error.log").clear();
    test::ChildProcess child(TORVANE_BINARY, {"submit", "--site", site.url, "--engines", "Slow"},
                             base(), environment());
    // Waits up to 5 seconds (500 times 10 ms) for the request to arrive. A signal sent sooner
    // could reach the program during start-up, before any engine is in progress.
    for (int i = 0; i < 500 && server.requests().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(server.requests().empty());

    const auto pressed = std::chrono::steady_clock::now();
    child.signal(SIGINT);
    // 130 is the shell convention of 128 plus the signal number, 2 for SIGINT. The limit of one
    // second shows that the signal ended the stalled request and not some time-out.
    EXPECT_EQ(child.wait(5s), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
    // The engine counts as skipped, not failed, and the line for a completed run is missing.
    EXPECT_EQ(child.output(), "Skipped: Slow\n");
    EXPECT_NE(test::TempDir::readPath(base() / "error.log").find("User Skipped Engine: Slow\r\n"),
              std::string::npos);
}

// An unattended run does not hang on a server that stops answering: the engine fails after the
// stored RequestTimeout and the run goes on.
TEST_F(SubmitCommandTest, AServerThatStopsAnsweringFailsAfterTheRequestTimeout) {
    test::SilentListener silent;
    // Mute has to come before Next: the success of Next is what shows that the run went on after
    // the time-out.
    engineAt("Mute", silent.url("/add"));
    engine("Next", "/ok");
    ErrorLog(base() / "error.log").clear();
    // Stored through the program's own settings command in a separate process, so the value also
    // has to survive from one run to the next.
    ASSERT_EQ(test::runTorvane({"settings", "RequestTimeout", "1"}, base(), environment()).exitCode,
              0);

    const auto result = test::runTorvane({"submit", "--site", site.url, "--engines", "Mute,Next"},
                                         base(), environment());

    EXPECT_EQ(result.exitCode, 1) << result.err; // Mute failed
    // This is libcurl's own text for error 28, an operation timed out, and it holds the stored
    // limit of 1 second. A libcurl that words it differently would fail the test.
    const std::string timeOut =
        "28: Operation too slow. Less than 10 bytes/sec transferred the last 1 seconds";
    EXPECT_EQ(result.out, "Failed: Mute: " + timeOut + "\nSubmitted: Next\nSubmission Complete.\n");
    EXPECT_NE(test::TempDir::readPath(base() / "error.log")
                  .find("Error   : " + timeOut + " Site Name: Mute\r\n"),
              std::string::npos);
}

// A log that cannot be written (here a full disk) stops the run, after the engine's outcome has
// been printed.
TEST_F(SubmitCommandTest, AFullDiskShowsTheOutcomeThenStopsTheRun) {
    engine("Alpha", "/missing");
    engine("Beta", "/ok");
    // Each write to /dev/full fails with "No space left on device". Alpha gets a 404, so there is
    // an error to log and the write is reached while Beta is still waiting.
    std::filesystem::create_symlink("/dev/full", base() / "error.log");

    const auto result = test::runTorvane({"submit", "--site", site.url, "--engines", "Alpha,Beta"},
                                         base(), environment());

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Failed: Alpha: 151: 404 Not Found\n");
    EXPECT_NE(result.err.find("error.log: No space left on device"), std::string::npos)
        << result.err;
    EXPECT_EQ(server.requests().size(), 1u); // nothing after the stop
}

// One way to leave a run without a usable site. An empty sites list makes the program fall back on
// the current site.
struct StopCase {
    const char* name;
    std::function<void(test::TempDir&)> prepare;
    std::vector<std::string> sites; // arguments naming the sites
    std::string error;              // the start of standard error
};

// The window stops some runs without a word; the command line always says why, and a run with
// no site to submit is an error rather than a completion that sent nothing.
TEST_F(SubmitCommandTest, EveryStopSaysWhy) {
    engine("Alpha", "/ok");
    const std::string noSite = "torvane submit: no site to submit: ";
    // The cases run in this order on one folder and their changes add up. That does no harm, since
    // after the two that spoil last.tvx the others name their own list or site.
    const std::vector<StopCase> cases = {
        {"no current site",
         [](test::TempDir& d) { std::filesystem::remove(d / "base/sites/last.tvx"); },
         {},
         noSite + "the current site (sites/last.tvx) has no address"},
        {"empty current site",
         [](test::TempDir& d) { d.write("base/sites/last.tvx", ""); },
         {},
         noSite + "the current site (sites/last.tvx) has no address"},
        {"empty batch list",
         [](test::TempDir& d) { d.write("base/sites/empty.tvb", ""); },
         {"--list", "empty"},
         noSite + "the sites and lists given hold no address"},
        {"profile gone from the index",
         [&](test::TempDir& d) {
             // The index leads from an address to a profile name. Here it points to a profile that
             // was never saved, so the lookup succeeds and reading the profile does not.
             d.write("base/sites/tvxurlsrev.tvx", "[" + site.url + "]\r\nprofile=Gone\r\n");
         },
         {"--site", site.url},
         "Stopped: the profile \"Gone\", which the address index names for " + site.url +
             ", holds no site address."},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(dir);
        std::vector<std::string> args = {"submit"};
        args.insert(args.end(), c.sites.begin(), c.sites.end());
        args.insert(args.end(), {"--engines", "Alpha"});

        const auto result = test::runTorvane(args, base(), environment());

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        // The server keeps its requests from case to case, so each check also covers the cases
        // before it.
        EXPECT_TRUE(server.requests().empty());
    }
}

// Data reaches the terminal with its control characters escaped: an engine name cannot retitle
// the terminal or clear it.
TEST_F(SubmitCommandTest, ControlCharactersOfDataArePrintedAsEscapes) {
    // ESC ]0; up to BEL sets a terminal's window title, and ESC [2J below clears the screen. The
    // name is also used for the data file, so the raw bytes are part of a file name too.
    const std::string evil = "Evil\x1b]0;owned\x07";
    engine(evil, "/ok");
    // The list that --all works through. The second name has no data file, which stops the run
    // after the first engine and puts a second name with control characters into an error message.
    dir.write("base/data/sites.tvx", evil + "\r\nGone\x1b[2J\r\n");

    const auto result =
        test::runTorvane({"submit", "--site", site.url, "--all"}, base(), environment());

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Submitted: Evil\\x1B]0;owned\\x07\n");
    EXPECT_NE(result.err.find("Data file for Gone\\x1B[2J missing."), std::string::npos)
        << result.err;
}

// These are refused as usage errors with status 2: no choice of engines, two choices that exclude
// each other, and an engine without a data file. A run that starts and then fails gives 1 instead.
TEST_F(SubmitCommandTest, UsageErrorsAndStops) {
    engine("Alpha", "/ok");
    const auto noEngines = test::runTorvane({"submit"}, base(), environment());
    EXPECT_EQ(noEngines.exitCode, 2);
    const auto both = test::runTorvane({"submit", "--major", "--all"}, base(), environment());
    EXPECT_EQ(both.exitCode, 2);
    const auto missing = test::runTorvane({"submit", "--site", site.url, "--engines", "Nowhere"},
                                          base(), environment());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no engine named 'Nowhere'"), std::string::npos);
}

} // namespace
