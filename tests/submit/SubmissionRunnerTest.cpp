/*
 * Takes SubmissionRunner through whole runs against loopback servers and checks what each run
 * leaves behind: outcomes told to the view, success and failure lists, messages, the error log,
 * reports and the stamp in the stored profile. The fixture's temporary folder holds the engine
 * definitions and is also the working folder. Tests set the site and options on the view before
 * they call run. The runner calls the host's onProcessEvents while it works, and the tests press
 * skip, cancel or pause from inside that callback. Where a test runs twice, both runs share one
 * runner and one view, so earlier entries in the view remain.
 */
#include "submit/SubmissionRunner.h"
#include "site/ProfileStore.h"
#include "submit/ErrorLog.h"
#include "support/HttpTestServer.h"
#include "support/RunFixture.h"
#include "support/ScriptedHost.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace torvane;
using namespace std::chrono_literals;

namespace {

// The window as the run sees it: a Site Data record, settings, and a log of what was shown.
class FakeRunView : public test::StubRunView {
public:
    std::vector<std::string> statuses;
    std::vector<std::string> recorded;
    int pauses = 0;
    // Runs inside showPauseDialog, while the runner waits for that call to return; left empty, the
    // dialog closes at once.
    std::function<void()> onPause;

    void showRun(const RunDisplay& display, const SubmissionRun&) override {
        // Logs a status only when it differs from the one before: A, A, B, A leaves A, B, A.
        // `last` still takes every display, repeated or not.
        if (statuses.empty() || statuses.back() != display.status)
            statuses.push_back(display.status);
        last = display;
    }
    void engineRecorded(const std::string& engine, const SubmissionOutcome& outcome) override {
        // The outcome's kind is used as an index, so these strings must stand in the order of the
        // enumerators, and a new kind needs a string here too.
        static const char* kinds[] = {"Submitted", "Failed", "Skipped"};
        recorded.push_back(std::string(kinds[outcome.kind]) + ": " + engine);
        if (engineRecordedHook)
            engineRecordedHook(outcome);
    }
    // Runs after the entry is in `recorded`, so a hook finds its own engine as the last item
    // there.
    std::function<void(const SubmissionOutcome&)> engineRecordedHook;
    void showPauseDialog() override {
        ++pauses;
        if (onPause)
            onPause();
    }

    RunDisplay last;
};

class SubmissionRunnerTest : public ::testing::Test {
protected:
    // Must be called before run for each engine that a site will reach; a listed engine without a
    // definition stops the run.
    void engine(const std::string& name, const std::string& path,
                const std::string& method = "POST") {
        test::writeFormEngine(dir, name, server.url(path), method);
    }

    // The same list goes in twice, as the engines still to do and as the engines to run. Outcomes
    // come back in the order given here, which the tests rely on when they compare `recorded`.
    SubmissionRunner::Ending run(const std::vector<std::string>& sites,
                                 const std::vector<std::string>& engines) {
        const EngineList list = makeEngineList(engines);
        runner.setEnginesLeft(list);
        return runner.run(sites, list);
    }

    // The order of these members matters: the working folder and the runner are built from `dir`,
    // and the runner also from `host` and `view`. Destruction goes the other way, so the runner is
    // gone before anything it was given.
    test::TempDir dir;
    test::WorkingFolder workingFolder{dir.path()}; // error.log follows the working folder
    test::HttpTestServer server;
    test::ScriptedHost host;
    FakeRunView view;
    SubmissionRunner runner{dir.path(), host, view};
};

TEST_F(SubmissionRunnerTest, RecordsEachEngineAndEndsWithReportsAndStamp) {
    engine("Alpha", "/ok");
    engine("Beta", "/missing");
    engine("Gamma", "/found");
    // PUT makes this engine fail before anything is sent, which is why four engines lead to three
    // requests.
    engine("Delta", "/ok", "PUT");
    ErrorLog().clear();
    // The stamp is read back from the stored profile at the end, so the profile has to exist
    // before the run.
    ProfileStore(dir.path()).save("Example profile", view.site);
    view.options.autoHtml = view.options.autoText = true;

    const auto ending = run({view.site.url}, {"Alpha", "Beta", "Delta", "Gamma"});

    EXPECT_EQ(ending, SubmissionRunner::Ending::Completed);
    EXPECT_EQ(view.recorded, (std::vector<std::string>{"Submitted: Alpha", "Failed: Beta",
                                                       "Failed: Delta", "Submitted: Gamma"}));
    const SubmissionRun& state = runner.state();
    EXPECT_EQ(state.successList, (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(state.failureList, (std::vector<std::string>{"Beta", "Delta"}));
    EXPECT_EQ(host.messages.front(),
              "Make sure you have an internet connection established and then hit OK");
    EXPECT_EQ(host.messages.back(), "Submission Complete.");
    EXPECT_EQ(view.last.status, "Complete");
    EXPECT_FALSE(view.last.running);
    EXPECT_EQ(view.last.enginesLeft.size(), 4u); // refilled for the next run
    EXPECT_EQ(server.requests().size(), 3u);     // PUT sends nothing

    const std::string log = dir.read("error.log");
    EXPECT_NE(log.find("Error   : 151: 404 Not Found Site Name: Beta\r\n"), std::string::npos);
    EXPECT_NE(log.find("Site Name: Delta"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "reports/Example.htm"));
    EXPECT_TRUE(std::filesystem::exists(dir / "reports/Example.txt"));
    // The expected day is a literal, so this holds only while the run is given that same day
    // wherever the test is executed.
    EXPECT_EQ(ProfileStore(dir.path()).readprofile("Example profile").lastRunText,
              "Last Submission: 12/16/2026");
}

// The shipped IndexNow definition of `name`, its endpoint moved to the loopback server.
void shippedIndexNowEngine(const test::TempDir& dir, const std::string& name,
                           const std::string& endpoint) {
    std::string definition = test::TempDir::readPath(std::filesystem::path(TORVANE_SOURCE_DIR) /
                                                     "data" / (name + ".tvx"));
    // Replaces from "ACTION=" up to the line end and leaves the rest of the definition as shipped.
    // If the line is the last one and has no "\r\n", find returns npos, the count becomes huge and
    // replace cuts it to the end of the string.
    const size_t action = definition.find("ACTION=");
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on, without the definition.
    ASSERT_NE(action, std::string::npos);
    definition.replace(action, definition.find("\r\n", action) - action, "ACTION=" + endpoint);
    dir.write("data/" + name + ".tvx", definition);
}

// One accepted and one refused JSON engine run beside a form engine, to show that the two kinds
// keep their own HTTP version and content type within a single run.
TEST_F(SubmissionRunnerTest, IndexNowEnginesPostTheSiteAsJsonBesideFormEngines) {
    const std::string key = "5f2b0c8e9a7d4e1f8b3c6a2d9e0f1a4b";
    shippedIndexNowEngine(dir, "IndexNow", server.url("/indexnow"));
    shippedIndexNowEngine(dir, "Microsoft Bing", server.url("/bing"));
    test::TestAnswer accepted;
    accepted.status = 202;
    server.answer("/indexnow", accepted);
    test::TestAnswer forbidden;
    forbidden.status = 403;
    forbidden.contentType = "application/json";
    // The log is expected to join the two fields as "errorCode: message", here ending in ": No.",
    // with the code spelled exactly as the server sent it.
    forbidden.pieces = {R"({"errorCode":"UserForbiddedToAccessSite","message":"No."})"};
    server.answer("/bing", forbidden);
    engine("Form", "/ok");
    ErrorLog().clear();
    view.options.indexNowKey = key;

    run({view.site.url}, {"IndexNow", "Microsoft Bing", "Form"});

    EXPECT_EQ(view.recorded,
              (std::vector<std::string>{"Submitted: IndexNow", "Failed: Microsoft Bing",
                                        "Submitted: Form"}));
    const auto requests = server.requests();
    // Stops the test here when a request is absent, since the indexes below would otherwise read
    // past the vector.
    ASSERT_EQ(requests.size(), 3u);
    const std::string body = R"({"host":"www.example.com","key":")" + key +
                             R"(","keyLocation":"http://www.example.com/)" + key +
                             R"(.txt","urlList":["http://www.example.com/"]})";
    // Requests arrive in engine order: 0 and 1 are the JSON engines, 2 is the form.
    for (int i : {0, 1}) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].version, "HTTP/1.1");
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(requests[i].body, body);
    }
    EXPECT_EQ(requests[2].version, "HTTP/1.0");
    EXPECT_EQ(requests[2].header("Content-Type"), "application/x-www-form-urlencoded");

    // Only the Action line shows the loopback address, because the helper changed nothing else in
    // the definition.
    EXPECT_NE(dir.read("error.log")
                  .find("Error   : 403 Forbidden: the key file at http://www.example.com/" + key +
                        ".txt is missing or holds another key; publish the key of IndexNowKey "
                        "there (Save Key File, then Check Key File); the endpoint said: "
                        "\"UserForbiddedToAccessSite: No.\" Site Name: Microsoft Bing\r\n"
                        "URL     : https://www.bing.com/\r\nMethod  : POST\r\nAction  : " +
                        server.url("/bing") + "\r\n"),
              std::string::npos)
        << dir.read("error.log");
}

// An unusable key or site address is an engine failure, not a reason to stop: the run still ends
// as Completed, and the reason is found only in the outcome's message, which the hook collects
// over three runs.
TEST_F(SubmissionRunnerTest, AnIndexNowEngineWithoutAUsableKeyFailsWithoutSending) {
    shippedIndexNowEngine(dir, "IndexNow", server.url("/indexnow"));
    std::vector<std::string> messages;
    view.engineRecordedHook = [&](const SubmissionOutcome& outcome) {
        messages.push_back(outcome.message);
    };
    for (const std::string key : {"", "short"}) {
        view.options.indexNowKey = key;
        EXPECT_EQ(run({view.site.url}, {"IndexNow"}), SubmissionRunner::Ending::Completed);
    }
    // This key passes the key check, so the third message can be about the ftp address instead.
    view.options.indexNowKey = "abcdefgh";
    view.site.url = "ftp://www.example.com/";
    run({view.site.url}, {"IndexNow"});

    // Three failing runs leave one entry, as each run starts its lists afresh, while `messages`
    // belongs to the test and grows to three.
    EXPECT_EQ(runner.state().failureList, std::vector<std::string>{"IndexNow"});
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].starts_with("IndexNowKey is not set")) << messages[0];
    EXPECT_TRUE(messages[1].starts_with("IndexNowKey is not a valid key")) << messages[1];
    EXPECT_EQ(messages[2], "The site's address ftp://www.example.com/ is not an http or https "
                           "address with a host");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SubmissionRunnerTest, SkipAbandonsTheRequestAndGoesOnWithTheNextEngine) {
    engine("Slow", "/stall");
    engine("Quick", "/ok");
    ErrorLog().clear();
    bool pressed = false;
    const auto started = std::chrono::steady_clock::now();
    // Skip is called while the runner is still inside its wait, so it has to cope with being
    // called from its own callback. The time check lets the request to /stall get under way first;
    // it counts from before the run, so the time spent on Quick is included. `pressed` keeps it to
    // one call.
    host.onProcessEvents = [&] {
        if (!pressed && runner.state().currentEngine == "Slow" &&
            std::chrono::steady_clock::now() - started > 200ms) {
            pressed = true;
            runner.skip();
        }
    };

    EXPECT_EQ(run({view.site.url}, {"Quick", "Slow"}), SubmissionRunner::Ending::Completed);

    // Shows that the stalled request was dropped soon after the skip, not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(runner.state().successList, (std::vector<std::string>{"Quick"}));
    EXPECT_EQ(runner.state().failureList, (std::vector<std::string>{"Skipped: Slow"}));
    EXPECT_NE(dir.read("error.log").find("User Skipped Engine: Slow\r\n"), std::string::npos);
}

// Cancel also drops the waiting request and logs it as skipped, but unlike a skip it ends the
// whole run, so what normally follows the last engine does not happen.
TEST_F(SubmissionRunnerTest, CancelWhileARequestWaitsEndsTheRunWithoutReportOrStamp) {
    engine("Slow", "/stall");
    engine("Later", "/ok");
    ErrorLog().clear();
    ProfileStore(dir.path()).save("Example profile", view.site);
    // Reports must be switched on, or their absence at the end would prove nothing about
    // cancelling.
    view.options.autoText = true;
    bool pressed = false;
    const auto started = std::chrono::steady_clock::now();
    host.onProcessEvents = [&] {
        if (!pressed && runner.state().currentEngine == "Slow" &&
            std::chrono::steady_clock::now() - started > 200ms) {
            pressed = true;
            runner.cancel();
        }
    };

    // "Later" comes first in the list and is done before "Slow" stalls, and the second site is
    // there to show that cancelling does not just move on to the next one.
    EXPECT_EQ(run({view.site.url, "http://second.example/"}, {"Later", "Slow"}),
              SubmissionRunner::Ending::Cancelled);

    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(host.messages.back(),
              "Current submission run is being cancelled.  This may take a moment.");
    EXPECT_EQ(view.last.status, "Cancelled");
    EXPECT_FALSE(view.last.running);
    EXPECT_EQ(view.last.beingSubmitted, RunDisplay::kResting);
    EXPECT_EQ(runner.state().failureList.size(), 0u); // a cancelled skip enters no list
    EXPECT_NE(dir.read("error.log").find("User Skipped Engine: Slow"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "reports"));
    EXPECT_EQ(ProfileStore(dir.path()).readprofile("Example profile").lastRunText,
              "Last Submission: Unknown");
    EXPECT_EQ(server.requests().size(), 2u); // "Later" and "Slow"; the second site never started
}

// The test never calls a resume: the run goes on as soon as showPauseDialog returns.
TEST_F(SubmissionRunnerTest, PauseHoldsTheRunUntilResume) {
    engine("Alpha", "/ok");
    bool pressed = false;
    host.onProcessEvents = [&] {
        if (!pressed && runner.state().currentEngine == "Alpha") {
            pressed = true;
            runner.pause();
        }
    };
    // Checked inside the dialog, because the paused status must be on display before it opens and
    // is replaced once the run continues.
    view.onPause = [&] {
        EXPECT_EQ(view.last.status, "Paused");
        EXPECT_EQ(view.last.lampColour, LampColour::Orange);
    };

    EXPECT_EQ(run({view.site.url}, {"Alpha"}), SubmissionRunner::Ending::Completed);
    EXPECT_EQ(view.pauses, 1);
    EXPECT_EQ(runner.state().successList, (std::vector<std::string>{"Alpha"}));
}

// Definitions are looked up one engine at a time, so the two before the missing one are still
// submitted.
TEST_F(SubmissionRunnerTest, MissingDataFileStopsTheRunAtThatEngine) {
    engine("Alpha", "/ok");
    engine("Beta", "/ok");

    EXPECT_EQ(run({view.site.url}, {"Alpha", "Beta", "Gone"}), SubmissionRunner::Ending::Stopped);

    EXPECT_EQ(view.recorded, (std::vector<std::string>{"Submitted: Alpha", "Submitted: Beta"}));
    EXPECT_EQ(host.messages.back(), "Data file for Gone missing.");
    EXPECT_FALSE(view.last.running);
    // After a stop the list keeps what was not done, whereas a completed run fills it up again.
    EXPECT_EQ(view.last.enginesLeft, (std::vector<std::string>{"Gone"}));
}

TEST_F(SubmissionRunnerTest, EmptyListsStillRunEverySite) {
    // Alpha has no definition here, yet nothing stops the run: with no sites, no engine is ever
    // looked up.
    EXPECT_EQ(run({}, {"Alpha"}), SubmissionRunner::Ending::Completed);
    EXPECT_EQ(host.messages.back(), "Submission Complete.");

    host.messages.clear();
    ProfileStore(dir.path()).save("Example profile", view.site);
    // With no engines the site still counts as run, and its profile gets the stamp.
    EXPECT_EQ(run({view.site.url}, {}), SubmissionRunner::Ending::Completed);
    EXPECT_EQ(ProfileStore(dir.path()).readprofile("Example profile").lastRunText,
              "Last Submission: 12/16/2026");
}

TEST_F(SubmissionRunnerTest, ABadExtraFieldCountStopsTheRunWithThePlaceholdersWrittenBack) {
    // "two" is not a number, so the count cannot be read and the run stops before it sends
    // anything.
    dir.write("data/Alpha.tvx", "[SITE]\r\nACTION=" + server.url("/ok") +
                                    "\r\nMETHOD=POST\r\n[ExtraFields]\r\nextrafields=two\r\n");
    // Emptied so that the run fills them with its placeholder; the placeholder stays in the view's
    // site even though the run stops early.
    view.site.title.clear();
    view.site.city.clear();

    EXPECT_EQ(run({view.site.url}, {"Alpha"}), SubmissionRunner::Ending::Stopped);

    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("extrafields"), std::string::npos);
    EXPECT_EQ(view.site.title, "None Entered");
    EXPECT_EQ(view.site.city, "None Entered");
    EXPECT_TRUE(server.requests().empty());
}

// One completed run with the mail switched on must give exactly one message at the SMTP server and
// one sound.
TEST_F(SubmissionRunnerTest, TheAutomaticMailPlaysTheInformationSoundWhenItHasGone) {
    test::SmtpTestServer smtp;
    engine("Alpha", "/ok");
    view.site.email = "owner@site.example";
    view.options.autoMail = true;
    view.options.smtpServer = smtp.address();
    view.options.emailAddr = "reports@site.example";

    EXPECT_EQ(run({view.site.url}, {"Alpha"}), SubmissionRunner::Ending::Completed);

    EXPECT_EQ(smtp.messages().size(), 1u);
    EXPECT_EQ(host.informationSounds, 1);
}

TEST_F(SubmissionRunnerTest, AnEmptyAddressStopsTheRunSilently) {
    // Defined so that a missing data file cannot be what stops this run.
    engine("Alpha", "/ok");
    // The address is built from its parts, so both are cleared and updateUrl then brings `url`
    // into line.
    view.site.url1.clear();
    view.site.url2.clear();
    view.site.updateUrl();
    // The address index names a profile that is gone: the run loads an empty site.
    dir.write("sites/tvxurlsrev.tvx", "[http://unsaved.example/]\r\nprofile=Gone\r\n");
    EXPECT_EQ(run({"http://unsaved.example/"}, {"Alpha"}), SubmissionRunner::Ending::Stopped);
    EXPECT_EQ(host.messages.size(), 1u); // only the connection prompt
    EXPECT_TRUE(host.errors.empty());
}

} // namespace
