#pragma once

#include "engines/EngineList.h"
#include "site/SiteRecord.h"

#include <filesystem>
#include <string>
#include <vector>

namespace torvane::app {

// The engines of "Select All Engines" (the whole catalogue) or of "All Major Engines", in the
// order of the engine lists.
EngineList chooseEngines(const std::filesystem::path& baseDir, bool all);

// A whole submission run on the terminal, shared by the commands that start one: the Site Data
// tab is a record in memory that starts as `site`, the Options tab is the stored settings, each
// recorded engine is printed as it is recorded ("Submitted: NAME", "Failed: NAME: MESSAGE",
// "Skipped: NAME"), and Ctrl-C cancels. Returns the command's exit code: 0 when the run
// completed with every engine taking every site, 1 when an engine failed or was skipped (the
// run still goes to its end) or the run stopped, 130 when Ctrl-C cancelled it.
// On a terminal a progress line shows the site, the engine and the time; after the run a summary
// line goes to standard error. `quiet` leaves only failures, skips and errors. `json` prints,
// in place of the result lines, one JSON document after the run (README, "JSON output"): each
// engine's outcome per site, the reports written, the counts.
int runSubmission(const std::filesystem::path& baseDir, const SiteRecord& site,
                  const std::vector<std::string>& sites, const EngineList& engines,
                  bool quiet = false, bool json = false);

} // namespace torvane::app
