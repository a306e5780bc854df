#pragma once

#include <string>
#include <vector>

namespace torvane {

// The state of the run in progress and the results of the site last run. It outlives the run:
// the report writers read it after the run has ended as well as during it.
struct SubmissionRun {
    bool cancelRequested = false; // set by Cancel; cleared when a run starts
    bool skipRequested = false;   // set by Skip and Cancel; cleared at run, site and engine start

    std::string startTime;      // time of day the run started (long time format)
    std::string completionTime; // set before each automatic report and when the run ends

    std::string currentSite;    // the full address being run
    std::string currentProfile; // the profile found for it, or empty
    std::string currentEngine;  // engine name, also the base name of its data file

    std::string descriptionLine; // rebuilt for each engine by the request builder
    int categoryIndex = 0;       // kept from engine to engine and site to site of one run

    std::vector<std::string> successList; // engines that took the current site
    std::vector<std::string> failureList; // engines that failed ("Skipped: NAME" for skips)

    int completed = 0; // engines done for the current site
    int remaining = 0; // engines not yet done for the current site

    size_t successCount() const { return successList.size(); }
    size_t failureCount() const { return failureList.size(); }
    size_t engineTotal() const { return successList.size() + failureList.size(); }
};

} // namespace torvane
