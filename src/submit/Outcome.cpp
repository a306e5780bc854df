#include "submit/Outcome.h"

#include "engines/EngineSelection.h"
#include "indexnow/IndexNowRequest.h"
#include "run/SubmissionRun.h"
#include "submit/ErrorLog.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace torvane {

namespace {

// Engines answer a successful add-URL form with a redirect to their thank-you page; these are
// the wordings they use.
constexpr std::array<std::string_view, 3> acceptedRedirects = {
    "151: 302 Found", "151: 302 Moved Temporarily", "151: 302 Document Found"};

bool isAcceptedRedirect(const std::string& message) {
    return std::find(acceptedRedirects.begin(), acceptedRedirects.end(), message) !=
           acceptedRedirects.end();
}

void countDone(SubmissionRun& run) {
    ++run.completed;
    --run.remaining;
}

} // namespace

SubmissionOutcome recordoutcome(SubmissionRun& run, EnginesLeft& enginesLeft,
                                const SubmissionRequest& request, const HttpResult& result,
                                AdviceFor advice) {
    const std::string& engine = run.currentEngine;

    // Nothing is sent for a method other than POST and GET; that is a failure, not a success.
    const bool methodSupported = isSupportedMethod(request.method);
    const bool raised = !result.ok || !methodSupported;

    SubmissionOutcome outcome;
    if (!methodSupported)
        outcome.message = unsupportedMethodMessage(request.method);
    else if (!result.ok && request.indexNow)
        outcome.message = indexNowFailure(result, *request.indexNow, advice);
    else if (!result.ok)
        outcome.message = result.error;

    if (raised)
        deleteindex(enginesLeft);

    if (run.skipRequested) {
        outcome.kind = SubmissionOutcome::Skipped;
        if (run.cancelRequested) {
            outcome.cancelled = true;
            return outcome;
        }
        insertSorted(run.failureList, "Skipped: " + engine);
        countDone(run);
        if (!raised)
            deleteindex(enginesLeft);
        return outcome;
    }

    // A redirect is how add-URL forms say thank you; an IndexNow endpoint that redirects has
    // not received the URLs.
    const bool acceptedRedirect =
        methodSupported && !request.indexNow && isAcceptedRedirect(result.error);
    if (!raised || acceptedRedirect) {
        outcome.kind = SubmissionOutcome::Submitted;
        insertSorted(run.successList, engine);
        countDone(run);
        if (!raised)
            deleteindex(enginesLeft);
        return outcome;
    }

    outcome.kind = SubmissionOutcome::Failed;
    insertSorted(run.failureList, engine);
    countDone(run);
    return outcome;
}

void logoutcome(const ErrorLog& log, const SubmissionOutcome& outcome, const std::string& engine,
                const SubmissionRequest& request) {
    switch (outcome.kind) {
    case SubmissionOutcome::Submitted:
        break;
    case SubmissionOutcome::Failed:
        log.appendFailure(outcome.message, engine, request.engineAddress, request.method,
                          request.address);
        break;
    case SubmissionOutcome::Skipped:
        log.appendSkip(engine);
        break;
    }
}

} // namespace torvane
