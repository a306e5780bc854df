// A run with several requests in flight (ParallelRequests above 1) against loopback servers: it
// records what a one-at-a-time run records, and Cancel, Skip and Pause act on it.

#include "submit/SubmissionRunner.h"
#include "support/HttpTestServer.h"
#include "support/RunFixture.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

using namespace torvane;
using namespace std::chrono_literals;

namespace {

// Keeps copies of what the runner shows, so that tests can look at them during the run, from the
// host's callbacks, and after it has ended.
class RecordingView : public test::StubRunView {
public:
    std::vector<std::string> recorded;
    RunDisplay last;
    // A high-water mark that is not reset between runs, so a test comparing two runs has to do the
    // one with fewer requests first.
    size_t mostInFlight = 0;
    // Runs while the pause dialog is up. Left empty, the dialog returns at once.
    std::function<void()> onPause;

    void showRun(const RunDisplay& display, const SubmissionRun&) override {
        last = display;
        mostInFlight = std::max(mostInFlight, display.inFlight.size());
    }
    void engineRecorded(const std::string& engine, const SubmissionOutcome& outcome) override {
        // Indexed by the outcome's kind, so the order of these words must follow the order of the
        // enum's values.
        static const char* kinds[] = {"Submitted", "Failed", "Skipped"};
        // An outcome without a message leaves the trailing blank seen in the expected "Submitted:
        // B: ".
        recorded.push_back(std::string(kinds[outcome.kind]) + ": " + engine + ": " +
                           outcome.message);
    }
    void showPauseDialog() override {
        if (onPause)
            onPause();
    }
};

class ParallelRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers that come in pieces, a while apart: later engines are answered first.
        test::TestAnswer slow;
        // With 150 ms between its pieces, this answer finishes after a plain one sent a little
        // later, which is what puts recording order to the test.
        slow.pieces = {"Thank you ", "for waiting."};
        slow.pieceDelay = 150ms;
        server.answer("/later", slow);
    }

    // Writes the engine's data file. An engine that is listed without this call has none, which
    // the last test relies on.
    void engine(const std::string& name, const std::string& address,
                const std::string& method = "POST") {
        test::writeFormEngine(dir, name, address, method);
    }

    // Hands the full list over again on each call, so a second run in the same test starts with
    // all its engines to do. The option is text, hence the conversion.
    SubmissionRunner::Ending run(const std::vector<std::string>& engines, int parallel) {
        view.options.parallelRequests = std::to_string(parallel);
        const EngineList list = makeEngineList(engines);
        runner.setEnginesLeft(list);
        return runner.run({view.site.url}, list);
    }

    // The order of these members matters: the working folder and the runner are built from dir,
    // and the runner from host and view, so each must come after what it uses.
    test::TempDir dir;
    test::WorkingFolder workingFolder{dir.path()}; // error.log follows the working folder
    test::HttpTestServer server;
    test::ScriptedHost host;
    RecordingView view;
    SubmissionRunner runner{dir.path(), host, view};
};

TEST_F(ParallelRunTest, EightInFlightRecordWhatOneAtATimeRecords) {
    // Every kind of answer, several times over: success, a thank-you redirect, a refusal, a
    // slow success, a connection reset, a method that sends nothing.
    const std::vector<std::pair<std::string, std::string>> kinds{
        {"Ok", server.url("/ok")},
        {"Found", server.url("/found")},
        {"Missing", server.url("/missing")},
        {"Slow", server.url("/later")},
        {"Reset", server.url("/raw/drop")},
        {"Closed", "http://127.0.0.1:" + std::to_string(server.closedPort()) + "/"},
    };
    // Four rounds of six kinds give 24 engines, three times the eight that may be in flight.
    std::vector<std::string> engines;
    for (int round = 0; round < 4; ++round)
        for (const auto& [kind, address] : kinds) {
            const std::string name = kind + " " + std::to_string(round);
            // Only "Ok 2" gets PUT. That leaves 3 Ok, 4 Found and 4 Slow as the 11 successes, and
            // 13 failures.
            engine(name, address, round == 2 && kind == "Ok" ? "PUT" : "POST");
            engines.push_back(name);
        }
    // The one-at-a-time run's list order is kept even where the names sort otherwise.
    std::swap(engines[1], engines[9]);
    // Makes the run write both reports, whose bytes are compared along with the lists.
    view.options.autoHtml = view.options.autoText = true;

    // Holds values, not references: the second run overwrites the runner's state and the files
    // that the first one left.
    struct Outcome {
        std::vector<std::string> recorded, successes, failures;
        int completed, remaining, gaugeMax;
        size_t enginesLeft;
        std::string log, html, text;
    };
    // Does one full run from a clean start and returns all that it left behind. Reports, log and
    // recorded lines are removed first, or the second run's results would be mixed with the
    // first's.
    const auto outcomeOf = [&](int parallel) {
        std::filesystem::remove_all(dir / "reports");
        std::filesystem::remove(dir / "error.log");
        // The log has to exist, even empty, because records are not appended to a missing file.
        dir.write("error.log", "");
        view.recorded.clear();
        EXPECT_EQ(run(engines, parallel), SubmissionRunner::Ending::Completed);
        const SubmissionRun& state = runner.state();
        // libcurl says how long a refused connection took to fail, whichever way it is sent.
        const auto untimed = [](std::string text) {
            // Turns "after 3 ms" into "after N ms"; without this, two runs would differ by chance
            // in the recorded lines and the log.
            static const std::regex took("after [0-9]+ ms");
            return std::regex_replace(text, took, "after N ms");
        };
        for (std::string& line : view.recorded)
            line = untimed(line);
        return Outcome{view.recorded,
                       state.successList,
                       state.failureList,
                       state.completed,
                       state.remaining,
                       view.last.gaugeMax,
                       view.last.enginesLeft.size(),
                       untimed(dir.read("error.log")),
                       dir.read("reports/Example.htm"),
                       dir.read("reports/Example.txt")};
    };

    const Outcome one = outcomeOf(1);
    // A one-at-a-time run shows no engine as in flight, not one. This must be checked before the
    // next run raises the mark.
    EXPECT_EQ(view.mostInFlight, 0u);
    const Outcome eight = outcomeOf(8);
    // The peak depends on timing, so the test asks for some overlap and for no more than the
    // setting allows.
    EXPECT_GT(view.mostInFlight, 1u);
    EXPECT_LE(view.mostInFlight, 8u);
    EXPECT_TRUE(view.last.inFlight.empty());

    // Compares order as well as content: quick answers that overtake a slow one still have to be
    // recorded after it.
    EXPECT_EQ(eight.recorded, one.recorded);
    EXPECT_EQ(eight.successes, one.successes);
    EXPECT_EQ(eight.failures, one.failures);
    EXPECT_EQ(eight.completed, one.completed);
    EXPECT_EQ(eight.remaining, one.remaining);
    EXPECT_EQ(eight.gaugeMax, one.gaugeMax);
    EXPECT_EQ(eight.enginesLeft, one.enginesLeft);
    EXPECT_EQ(eight.log, one.log);
    EXPECT_EQ(eight.html, one.html);
    EXPECT_EQ(eight.text, one.text);
    EXPECT_EQ(one.successes.size(), 11u); // Ok (less the PUT), Found and Slow
    // Guards the comparisons above against passing on two empty logs.
    EXPECT_NE(one.log.find("Site Name: Reset 0"), std::string::npos);
}

TEST_F(ParallelRunTest, CancelAbandonsEveryRequestInFlightAtOnce) {
    std::vector<std::string> engines{"A", "B"};
    engine("A", server.url("/ok"));
    engine("B", server.url("/ok"));
    // Six stalls for four places: once A and B are recorded, Stall 0 to 3 are in flight and two
    // are still waiting to be sent.
    for (int i = 0; i < 6; ++i) {
        engines.push_back("Stall " + std::to_string(i));
        engine(engines.back(), server.url("/stall"));
    }
    // Pressed while the run waits for the stalled answers (the first such moment is B's own
    // message point, between two engines).
    int moments = 0;
    bool pressed = false;
    // The moment counter comes last in the condition, so it advances only when two engines are
    // recorded and four requests are in flight.
    host.onProcessEvents = [&] {
        if (!pressed && view.recorded.size() == 2 && view.last.inFlight.size() == 4 &&
            ++moments == 2) {
            pressed = true;
            runner.cancel();
        }
    };
    dir.write("error.log", "");

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(engines, 4), SubmissionRunner::Ending::Cancelled);

    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s); // not the stalls' 10 s
    EXPECT_TRUE(pressed);
    EXPECT_EQ(view.recorded.back(), "Skipped: Stall 0: 301: Interrupted");
    // A, B and the oldest stall. The three other requests in flight are dropped without an
    // outcome.
    EXPECT_EQ(view.recorded.size(), 3u);
    EXPECT_EQ(runner.state().successList, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(view.last.status, "Cancelled");
    const std::string log = dir.read("error.log");
    EXPECT_NE(log.find("User Skipped Engine: Stall 0"), std::string::npos);
    EXPECT_EQ(log.find("Stall 1"), std::string::npos); // only the oldest is recorded
    EXPECT_LE(server.requests().size(), 6u);           // no request started after Cancel
}

TEST_F(ParallelRunTest, SkipGivesUpTheOldestRequestInFlight) {
    engine("Stuck", server.url("/stall"));
    const std::vector<std::string> engines{"Stuck", "B", "C", "D"};
    for (size_t i = 1; i < engines.size(); ++i)
        engine(engines[i], server.url("/ok"));
    int skips = 0;
    // The in-flight list holds unanswered requests only, so "Stuck" alone means that B, C and D
    // have their answers. The counter keeps a later call from skipping a second time.
    host.onProcessEvents = [&] {
        // The later engines are answered and wait for the oldest, which is then skipped.
        if (skips == 0 && view.last.inFlight == std::vector<std::string>{"Stuck"}) {
            ++skips;
            runner.skip();
        }
    };
    dir.write("error.log", "");

    EXPECT_EQ(run(engines, 4), SubmissionRunner::Ending::Completed);

    EXPECT_EQ(skips, 1);
    // B, C and D were answered first but come after Stuck, in the order of the list, and keep
    // their success.
    EXPECT_EQ(view.recorded,
              (std::vector<std::string>{"Skipped: Stuck: 301: Interrupted",
                                        "Submitted: B: ", "Submitted: C: ", "Submitted: D: "}));
    EXPECT_EQ(runner.state().failureList, (std::vector<std::string>{"Skipped: Stuck"}));
    EXPECT_NE(dir.read("error.log").find("User Skipped Engine: Stuck"), std::string::npos);
}

TEST_F(ParallelRunTest, PauseStartsNothingAndRecordsThoseInFlightOnResume) {
    std::vector<std::string> engines;
    for (int i = 0; i < 10; ++i) {
        engines.push_back("Slow " + std::to_string(i));
        engine(engines.back(), server.url("/later"));
    }
    bool pressed = false;
    // Pauses once, as soon as the first engine is recorded, while others are still out.
    host.onProcessEvents = [&] {
        if (!pressed && view.recorded.size() == 1) {
            pressed = true;
            runner.pause();
        }
    };
    size_t inFlightAtPause = 0;
    // The run waits inside this callback; returning from it is what resumes the run.
    view.onPause = [&] {
        inFlightAtPause = view.last.inFlight.size();
        const size_t requests = server.requests().size();
        std::this_thread::sleep_for(400ms); // those in flight get their answers meanwhile
        EXPECT_EQ(server.requests().size(), requests); // and nothing new goes out
        // Answers that arrive during the pause are held back: the count stays at one until the run
        // resumes.
        EXPECT_EQ(view.recorded.size(), 1u);
        EXPECT_EQ(view.last.status, "Paused");
    };

    EXPECT_EQ(run(engines, 3), SubmissionRunner::Ending::Completed);

    EXPECT_TRUE(pressed);
    // With nothing in flight at the pause, the checks made inside the dialog would prove nothing.
    EXPECT_GT(inFlightAtPause, 0u);
    EXPECT_EQ(view.recorded.size(), 10u);
    // Recording picks up where it stopped, with the engine next in the list.
    EXPECT_EQ(view.recorded[1], "Submitted: Slow 1: ");
    EXPECT_EQ(runner.state().successList.size(), 10u);
}

TEST_F(ParallelRunTest, AMissingDataFileStopsTheRunOnceTheEnginesBeforeItAreRecorded) {
    engine("Alpha", server.url("/later"));
    engine("Beta", server.url("/ok"));
    engine("Delta", server.url("/ok"));

    // "Gone" has no data file. With four places it is reached while Alpha's slow answer is still
    // due, so the run must let Alpha and Beta finish before it stops.
    EXPECT_EQ(run({"Alpha", "Beta", "Gone", "Delta"}, 4), SubmissionRunner::Ending::Stopped);

    EXPECT_EQ(view.recorded, (std::vector<std::string>{"Submitted: Alpha: ", "Submitted: Beta: "}));
    EXPECT_EQ(host.messages.back(), "Data file for Gone missing.");
    EXPECT_EQ(server.requests().size(), 2u); // nothing after the engine that could not be built
}

} // namespace
