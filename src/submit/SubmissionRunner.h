#pragma once

#include "run/SubmissionRun.h"
#include "submit/RunView.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace torvane {

class Host;

// What the run says, once, of the list entries it did not submit for want of a saved profile:
// "Not submitted, having no saved profile: ADDRESS, ADDRESS. ...".
std::string notSubmittedMessage(const std::vector<std::string>& sites);

// The submission run: every site of the list to every engine of the list, one request per engine.
// One instance belongs to the window; `run` returns when the run has ended, stopped or been
// cancelled. Cancel, Skip and Pause are called from inside the host's message points while the
// run is under way (they run nested in it).
class SubmissionRunner {
public:
    enum class Ending { Completed, Cancelled, Stopped };

    SubmissionRunner(std::filesystem::path baseDir, Host& host, RunView& view);
    ~SubmissionRunner();

    // Submit!: runs `sites` (full addresses) against `engines` (engine names), both in list order.
    Ending run(const std::vector<std::string>& sites, EngineList engines);

    void cancel(); // Cancel
    void skip();   // Skip
    void pause();  // Pause: holds the run in the pause dialog until Resume

    // The proxy of the submission transport (an empty server sends directly). The window hands
    // it over whenever the proxy boxes change, at once, during a run too; the run itself never
    // reads the settings for it.
    void setProxy(std::string server, int port);

    // The engines still to submit; kept equal to the engine list outside a run.
    void setEnginesLeft(EngineList engines);

    const SubmissionRun& state() const { return state_; }
    SubmissionRun& state() { return state_; }
    const RunDisplay& display() const { return display_; }
    bool running() const { return display_.running; }

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    SubmissionRun state_;
    RunDisplay display_;
};

} // namespace torvane
