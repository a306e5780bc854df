/*
 * Passes transport results, hand-built but for one refused connection, to recordoutcome, which
 * classes them as submitted, failed or skipped and updates the run's lists, its counts and the
 * engines left. The outcome it returns then goes to logoutcome, which appends failures and skips
 * to the error log. The fixture holds one run, one engines-left list and one log in a temporary
 * directory, so successive record calls in a test build on each other. Records go only into a log
 * file that already exists, which is why tests that read the log clear it first.
 */
#include "submit/Outcome.h"
#include "run/SubmissionRun.h"
#include "submit/ErrorLog.h"

#include "host/Host.h"
#include "support/FileSizeLimit.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

namespace torvane {
namespace {

using test::TempDir;

// Stands before a record, not after it, so the log's last line is the end of a record. Its length
// is pinned at 58 in a test below.
const std::string separator = "=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

// Leaves error empty, so the outcome's message is empty too unless the method is refused.
HttpResult answered() {
    HttpResult result;
    result.ok = true;
    result.status = 200;
    result.statusLine = "200 OK";
    return result;
}

// Sets nothing but the error, so a 302 and a 404 built here differ in their text alone, and
// recordoutcome has to tell them apart by that text.
HttpResult raised(std::string error) {
    HttpResult result;
    result.error = std::move(error);
    return result;
}

// The second member is what the log prints as Action and the last what it prints as URL. Tests
// vary only the method, except the one that redirects the address to a closed port.
SubmissionRequest request(std::string method = "POST") {
    return {std::move(method), "http://add.example/cgi-bin/add.pl", "url=x&",
            "http://www.example/"};
}

class OutcomeTest : public ::testing::Test {
protected:
    // Three remaining matches the three names in enginesLeft. The count and the list are changed
    // separately, so they have to start in step for the checks to mean anything.
    OutcomeTest() {
        run.currentEngine = "Engine";
        run.remaining = 3;
    }

    // Reads run.currentEngine at the moment of the call, so a test changes the engine by setting
    // that field first. If the log step throws, the outcome is lost to the caller; the test that
    // needs both calls the two steps itself.
    SubmissionOutcome record(const HttpResult& result, const SubmissionRequest& req = request()) {
        const SubmissionOutcome outcome = recordoutcome(run, enginesLeft, req, result);
        logoutcome(log, outcome, run.currentEngine, req);
        return outcome;
    }

    // Declared before log, whose path is built from it: members are initialised in declaration
    // order.
    TempDir dir;
    ErrorLog log{dir / "error.log"};
    SubmissionRun run;
    EnginesLeft enginesLeft{makeEngineList(std::vector<std::string>{"Engine", "Next", "Last"})};
};

// One row of the classing table: skip is copied to the run's skipRequested, and kind and message
// are what recordoutcome must return.
struct ClassCase {
    const char* name;
    HttpResult result;
    std::string method;
    bool skip;
    SubmissionOutcome::Kind kind;
    std::string message;
};

// Three rules meet here. A skip request outranks any result, a method other than POST or GET fails
// even with a 200 in hand, and an error counts as submitted only for accepted 302 wordings. The
// message survives the classing: a skipped redirect still carries "151: 302 Found".
TEST_F(OutcomeTest, ClassesEachAnswer) {
    const std::string badMethod = "Method \"PUT\" is neither POST nor GET; nothing was sent.";
    // The 302 wordings are matched exactly, letter case included: "302 Found" is a success, while
    // "302 found" and "302 Object Moved" are failures.
    const std::vector<ClassCase> cases = {
        {"200", answered(), "POST", false, SubmissionOutcome::Submitted, ""},
        {"302 Found", raised("151: 302 Found"), "POST", false, SubmissionOutcome::Submitted,
         "151: 302 Found"},
        {"302 Moved Temporarily", raised("151: 302 Moved Temporarily"), "GET", false,
         SubmissionOutcome::Submitted, "151: 302 Moved Temporarily"},
        {"302 Document Found", raised("151: 302 Document Found"), "POST", false,
         SubmissionOutcome::Submitted, "151: 302 Document Found"},
        {"302 other wording", raised("151: 302 Object Moved"), "POST", false,
         SubmissionOutcome::Failed, "151: 302 Object Moved"},
        {"302 other case", raised("151: 302 found"), "POST", false, SubmissionOutcome::Failed,
         "151: 302 found"},
        {"301", raised("151: 301 Moved Permanently"), "POST", false, SubmissionOutcome::Failed,
         "151: 301 Moved Permanently"},
        {"404", raised("151: 404 Not Found"), "GET", false, SubmissionOutcome::Failed,
         "151: 404 Not Found"},
        {"refused", raised("7: Couldn't connect to server"), "POST", false,
         SubmissionOutcome::Failed, "7: Couldn't connect to server"},
        {"other method", answered(), "PUT", false, SubmissionOutcome::Failed, badMethod},
        {"skip after an answer", answered(), "POST", true, SubmissionOutcome::Skipped, ""},
        {"skip after a redirect", raised("151: 302 Found"), "POST", true,
         SubmissionOutcome::Skipped, "151: 302 Found"},
        {"skip after an abandon", raised("301: Interrupted"), "POST", true,
         SubmissionOutcome::Skipped, "301: Interrupted"},
        {"skip with another method", answered(), "PUT", true, SubmissionOutcome::Skipped,
         badMethod},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        SubmissionRun fresh;
        fresh.currentEngine = "Engine";
        fresh.skipRequested = c.skip;
        fresh.remaining = 3;
        // Rebuilt for each case, like the run, because recordoutcome takes the engine off the list
        // and changes the counts; a shared pair would carry one case's changes into the next.
        EnginesLeft left{makeEngineList(std::vector<std::string>{"Engine", "Next", "Last"})};
        const SubmissionOutcome outcome = recordoutcome(fresh, left, request(c.method), c.result);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_FALSE(outcome.cancelled);
        using Names = std::vector<std::string>;
        // There is no third list: a skipped engine goes into the failure list with "Skipped: "
        // before its name.
        switch (c.kind) {
        case SubmissionOutcome::Submitted:
            EXPECT_EQ(fresh.successList, Names{"Engine"});
            EXPECT_EQ(fresh.failureList, Names{});
            break;
        case SubmissionOutcome::Failed:
            EXPECT_EQ(fresh.successList, Names{});
            EXPECT_EQ(fresh.failureList, Names{"Engine"});
            break;
        case SubmissionOutcome::Skipped:
            EXPECT_EQ(fresh.successList, Names{});
            EXPECT_EQ(fresh.failureList, Names{"Skipped: Engine"});
            break;
        }
        // Whatever the kind, an engine that was not cancelled counts as done: completed goes from
        // 0 to 1 and remaining from 3 to 2.
        EXPECT_EQ(fresh.completed, 1);
        EXPECT_EQ(fresh.remaining, 2);
        EXPECT_EQ(left, (std::vector<std::string>{"Next", "Last"}));
    }
}

// Cancel sets the skip request as well, so the kind is still Skipped; the cancelled flag is what
// tells the two apart.
TEST_F(OutcomeTest, CancelledSkipEntersNoListOrCount) {
    run.skipRequested = true;
    run.cancelRequested = true;
    log.clear();

    // Cancel abandons the request, so the send failed: the engine has left the engines to do.
    const SubmissionOutcome outcome = record(raised("301: Interrupted"));
    EXPECT_EQ(outcome.kind, SubmissionOutcome::Skipped);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(run.successList.empty());
    EXPECT_TRUE(run.failureList.empty());
    EXPECT_EQ(run.completed, 0);
    // The count stays at 3 although the list below is down to two names: a cancelled request that
    // failed leaves the list without touching the counts.
    EXPECT_EQ(run.remaining, 3);
    EXPECT_EQ(enginesLeft, (std::vector<std::string>{"Next", "Last"}));
    // The log does not follow the lists here: a cancelled engine gets its skip record all the
    // same.
    EXPECT_EQ(dir.read("error.log"),
              "Torvane Error Log...\r\n" + separator + "\r\nUser Skipped Engine: Engine\r\n");

    // When the answer came back before the cancel was seen, the engine stays among those to do.
    EnginesLeft left{makeEngineList(std::vector<std::string>{"Engine", "Next"})};
    // The run still has both requests set. Only the result differs from the first call.
    recordoutcome(run, left, request(), answered());
    EXPECT_EQ(left, (std::vector<std::string>{"Engine", "Next"}));
}

TEST_F(OutcomeTest, ListsStaySortedWithoutRegardToCase) {
    // Five engines are recorded, so the count has to start at five to end at zero.
    run.remaining = 5;
    for (const char* engine : {"beta", "Alpha", "Zed", "gamma", "delta"}) {
        run.currentEngine = engine;
        run.skipRequested = std::string(engine) == "Zed" || std::string(engine) == "delta";
        record(std::string(engine) == "gamma" ? raised("151: 404 Not Found") : answered());
    }
    EXPECT_EQ(run.successList, (std::vector<std::string>{"Alpha", "beta"}));
    // The prefix takes part in the sort. Byte order would put "Skipped: Zed" first, since capitals
    // come before small letters; ignoring case gives g before s, then d before z. The success list
    // would look the same under either order.
    EXPECT_EQ(run.failureList,
              (std::vector<std::string>{"gamma", "Skipped: delta", "Skipped: Zed"}));
    EXPECT_EQ(run.completed, 5);
    EXPECT_EQ(run.remaining, 0);
    // None of the five names is in enginesLeft, yet it ends empty: an outcome removes the front
    // entry without looking for the name, and an already empty list is accepted.
    EXPECT_TRUE(enginesLeft.empty());
}

TEST_F(OutcomeTest, FailureAndSkipRecordsAreAppendedByteForByte) {
    log.clear();
    record(raised("151: 404 Not Found"));
    run.currentEngine = "Second";
    // The result is a 200, but the method makes it a failure, and the record shows the request's
    // own method beside the message.
    record(answered(), request("DELETE"));
    run.currentEngine = "Third";
    run.skipRequested = true;
    // The "301: Interrupted" text does not reach the log, as a skip record holds just the engine's
    // name.
    record(raised("301: Interrupted"));

    EXPECT_EQ(dir.read("error.log"),
              "Torvane Error Log...\r\n" + separator +
                  "\r\n"
                  "Error   : 151: 404 Not Found Site Name: Engine\r\n"
                  "URL     : http://www.example/\r\n"
                  "Method  : POST\r\n"
                  "Action  : http://add.example/cgi-bin/add.pl\r\n" +
                  separator +
                  "\r\n"
                  "Error   : Method \"DELETE\" is neither POST nor GET; nothing was sent. Site "
                  "Name: Second\r\n"
                  "URL     : http://www.example/\r\n"
                  "Method  : DELETE\r\n"
                  "Action  : http://add.example/cgi-bin/add.pl\r\n" +
                  separator +
                  "\r\n"
                  "User Skipped Engine: Third\r\n");
    EXPECT_EQ(separator.size(), 58u);
    // One header line, two failures of a separator and four lines each, and a skip of a separator
    // and one line: 1 + 5 + 5 + 2 = 13. Lines come back without their CRLF.
    EXPECT_EQ(log.lines().size(), 13u);
    EXPECT_EQ(log.lines()[2], "Error   : 151: 404 Not Found Site Name: Engine");
}

// The redirect has a message and still leaves no record, so it is the kind that decides, not
// whether there is text to write.
TEST_F(OutcomeTest, SuccessesAreNotLogged) {
    log.clear();
    record(answered());
    run.currentEngine = "Redirected";
    record(raised("151: 302 Found"));
    EXPECT_EQ(dir.read("error.log"), "Torvane Error Log...\r\n");
}

// Here clear is not called on purpose: appending does not create the file, and the missing log
// raises no error. The run's lists grow as usual.
TEST_F(OutcomeTest, NothingIsLoggedWhileTheFileIsMissing) {
    record(raised("151: 404 Not Found"));
    run.skipRequested = true;
    record(raised("301: Interrupted"));
    EXPECT_FALSE(std::filesystem::exists(dir / "error.log"));
    EXPECT_EQ(run.failureList.size(), 2u);
}

TEST_F(OutcomeTest, ClearingEmptiesTheLogDownToItsHeader) {
    dir.write("error.log", "old records\r\n");
    log.clear();
    EXPECT_EQ(dir.read("error.log"), "Torvane Error Log...\r\n");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Torvane Error Log..."}));

    // A directory in the log's place makes the file impossible to open for writing, which clear
    // reports by throwing.
    std::filesystem::create_directories(dir / "blocked");
    EXPECT_THROW(ErrorLog(dir / "blocked").clear(), std::runtime_error);
}

// The outcome is recorded first: a log that cannot be written fails only the log's own step.
TEST_F(OutcomeTest, ALogThatCannotBeWrittenFailsAfterTheOutcomeIsRecorded) {
    std::filesystem::create_directories(dir / "error.log"); // exists, cannot be appended to
    // The two steps are called apart instead of through record, so that the run can be checked
    // before the log throws.
    const SubmissionOutcome outcome =
        recordoutcome(run, enginesLeft, request(), raised("151: 404 Not Found"));
    EXPECT_EQ(run.failureList, std::vector<std::string>{"Engine"});
    EXPECT_EQ(run.completed, 1);
    EXPECT_THROW(logoutcome(log, outcome, "Engine", request()), std::runtime_error);
}

// On a full disk a record lands whole or not at all, so the next one starts on a line of its own.
TEST_F(OutcomeTest, ARecordThatDoesNotFitLeavesNoPartOfItself) {
    log.clear();
    const std::string header = dir.read("error.log");
    {
        // Room for 20 more bytes is less than the 58 of the separator alone, so either record
        // would break off inside its first line. The block ends the limit before the file is read
        // and appended to again.
        test::FileSizeLimit full(header.size() + 20);
        EXPECT_THROW(log.appendSkip("Engine"), std::runtime_error);
        EXPECT_THROW(
            log.appendFailure("151: 404 Not Found", "Engine", "http://a/", "POST", "http://a/add"),
            std::runtime_error);
    }
    EXPECT_EQ(dir.read("error.log"), header);
    log.appendSkip("Next");
    EXPECT_EQ(dir.read("error.log"), header + separator + "\r\nUser Skipped Engine: Next\r\n");
}

// The log is named relative to the current directory at the moment of writing.
TEST_F(OutcomeTest, TheDefaultLogFollowsTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is put back before the checks run;
    // the answer from the other directory is kept in a variable until then.
    const auto before = std::filesystem::current_path();
    TempDir other;
    std::filesystem::current_path(dir.path());
    const ErrorLog here;
    here.clear();
    std::filesystem::current_path(other.path());
    const bool existsElsewhere = here.exists();
    std::filesystem::current_path(before);
    EXPECT_EQ(dir.read("error.log"), "Torvane Error Log...\r\n");
    EXPECT_FALSE(existsElsewhere);
}

// A host no one can reach ends as a failure whose record carries the transport's own text.
TEST_F(OutcomeTest, AnUnreachableHostIsLoggedWithTheSocketError) {
    // Does nothing, declines questions and chooses no file, so the outcome comes from the
    // transport alone.
    class QuietHost : public Host {
        void processEvents() override {}
        void showMessage(const std::string&) override {}
        void showError(const std::string&) override {}
        bool askYesNo(const std::string&) override { return false; }
        std::optional<std::string> chooseOpenFile(const FileChoice&) override { return {}; }
        std::optional<std::string> chooseSaveFile(const FileChoice&) override { return {}; }
        void playSound(const std::string&) override {}
        void openBrowser(const std::string&) override {}
    } host;
    HttpTransport transport(host);
    SubmissionRequest req = request();
    req.address = "http://127.0.0.1:" + std::to_string(test::HttpTestServer::closedPort()) + "/";
    log.clear();

    const SubmissionOutcome outcome = record(transport.send(req), req);
    EXPECT_EQ(outcome.kind, SubmissionOutcome::Failed);
    // Header, separator and the four lines of one failure record.
    ASSERT_EQ(log.lines().size(), 6u);
    EXPECT_EQ(log.lines()[2], "Error   : " + outcome.message + " Site Name: Engine");
    // 7 is libcurl's code for a connection that could not be made. Only the prefix is checked,
    // since the text after it varies with the port and the time taken.
    EXPECT_TRUE(outcome.message.starts_with("7: ")) << outcome.message;
    EXPECT_EQ(log.lines()[5], "Action  : " + req.address);
}

} // namespace
} // namespace torvane
