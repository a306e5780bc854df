#pragma once

#include "engines/EngineList.h"
#include "indexnow/IndexNowRequest.h"
#include "settings/AppSettings.h"
#include "site/ProfileStore.h"
#include "site/SiteRecord.h"
#include "submit/Outcome.h"

#include <string>
#include <vector>

namespace torvane {

struct SubmissionRun;

// The status lamp: off (its dark colour), or lit in one colour.
enum class LampColour { Green, Red, Orange };

// Everything the Submit tab shows of a run besides the result lists in `SubmissionRun`.
struct RunDisplay {
    static constexpr const char* kResting =
        ".................................................."; // 50

    std::string status;          // statusl
    bool statusBlinking = false; // statusl blinks every 300 ms
    std::string beingSubmitted;  // beingsubmittedl
    std::string currentEngine;   // currentenginel
    bool lampOn = false;         // Led
    LampColour lampColour = LampColour::Green;
    int gaugeMax = 0;        // maximum of ProgressBar1 and ProgressBar2
    bool running = false;    // buttons: running state, or idle
    EnginesLeft enginesLeft; // ListBox3, engines still to submit
    // A parallel run's engines sent and not yet recorded, in engine order (empty otherwise).
    std::vector<std::string> inFlight;
    bool sitesCaptionRed = false; // sitestosubmitl
    std::string sitesCaption = "Sites to submit:";
};

// What the submission run needs from the window (or the command line, or a test) besides the
// `Host`: the Site Data tab, the Options tab, and the run displays.
class RunView {
public:
    virtual ~RunView() = default;

    // Redraw the run displays: the display state and the run's lists and counters.
    virtual void showRun(const RunDisplay& display, const SubmissionRun& run) = 0;

    // One engine's outcome, as it has been recorded (the command line prints it).
    virtual void engineRecorded(const std::string& engine, const SubmissionOutcome& outcome) {
        (void)engine;
        (void)outcome;
    }

    // Where the run's messages are read: their advice names the buttons of the window or the
    // commands of the command line.
    virtual AdviceFor adviceFor() const { return AdviceFor::Window; }

    // The run stopped without a message (the window's way for a site without an address); why,
    // for a view that cannot leave its user guessing (the command line says it).
    virtual void stoppedSilently(const std::string& reason) { (void)reason; }

    // The Site Data tab as it is now (the run reads it anew for every engine).
    virtual SiteRecord currentSite() = 0;
    // Write a record into the Site Data tab (placeholders filled in by the request builder).
    virtual void setCurrentSite(const SiteRecord& site) = 0;
    // A profile loaded for a site: its record and its last-submission text.
    virtual void loadProfile(const LoadedProfile& profile) = 0;

    // The Options tab as it is now (read after each engine and each site).
    virtual AppSettings settings() = 0;

    // The custom message for the top of e-mail reports (the Options tab's memo), line by line.
    virtual std::vector<std::string> customMessage() = 0;

    // Holds the run in the modal pause dialog until the user resumes.
    virtual void showPauseDialog() = 0;

    // Whether Import and AutoRun started this run (the window's one flag), cleared as it is
    // read; the run asks once, as it starts.
    virtual bool takeStartedByBatch() { return false; }
};

} // namespace torvane
