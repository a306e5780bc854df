#pragma once

#include "engines/EngineList.h"
#include "indexnow/IndexNowRequest.h"
#include "net/HttpTransport.h"
#include "net/SubmissionRequest.h"

#include <string>
#include <vector>

namespace torvane {

class ErrorLog;
struct SubmissionRun;

// What became of one engine of one site.
struct SubmissionOutcome {
    enum Kind { Submitted, Failed, Skipped };
    Kind kind = Failed;
    // The transport's error ("code: text") when the send failed, also for a redirect counted as
    // a success and for a skip; the unsupported-method text for a method other than POST and
    // GET; empty after a normal answer.
    std::string message;
    // Skipped while Cancel was requested: the engine entered no list and no count, and the run
    // ends as cancelled.
    bool cancelled = false;
};

// Classes the answer to the engine in run.currentEngine and records it, in this order:
//   - the send failed: the first entry of enginesLeft goes (the engine just done);
//   - run.skipRequested: Skipped, whatever the send gave;
//   - a normal answer: Submitted;
//   - "151: 302 Found", "151: 302 Moved Temporarily", "151: 302 Document Found": Submitted,
//     except for an IndexNow engine;
//   - anything else: Failed. A method other than "POST" and "GET" is always Failed. An IndexNow
//     engine's failure says what the endpoint's refusal means (indexNowFailure).
// Submitted adds the name to run.successList; Failed adds it to run.failureList; Skipped, unless
// run.cancelRequested, adds "Skipped: " + name to run.failureList. Both lists stay sorted without
// regard to case. Every outcome but a cancelled skip adds 1 to run.completed, takes 1 from
// run.remaining, and (after a normal answer) drops the first entry of enginesLeft.
//
// No display, no sound and no log: the caller shows the outcome, then logs it (logoutcome) and
// plays the sound.
SubmissionOutcome recordoutcome(SubmissionRun& run, EnginesLeft& enginesLeft,
                                const SubmissionRequest& request, const HttpResult& result,
                                AdviceFor advice = AdviceFor::Window);

// Appends the outcome to the log while the log exists: the failure record for Failed, the skip
// record for Skipped, nothing for Submitted. The run calls it once the outcome is shown, so that
// a log that cannot be written stops the run without hiding what became of the engine. Throws
// std::runtime_error when the log exists but cannot be written.
void logoutcome(const ErrorLog& log, const SubmissionOutcome& outcome, const std::string& engine,
                const SubmissionRequest& request);

} // namespace torvane
