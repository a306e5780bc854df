#pragma once

// What the submission run's tests and benchmarks share: the example site, engines whose form
// posts to a loopback address, the window as a run sees it, and the working folder that
// error.log follows.

#include "engines/EngineList.h"
#include "submit/RunView.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace torvane::test {

// "http://www.example.com/", titled "Example".
SiteRecord exampleSite();

// The definition of an engine `name` whose form sends the site's URL and TITLE to `action`.
void writeFormEngine(const TempDir& dir, const std::string& name, const std::string& action,
                     const std::string& method = "POST");

// `count` such engines, "Engine 0" onwards, all sending to `action`, as a run's list.
EngineList writeFormEngines(const TempDir& dir, int count, const std::string& action);

// The window as a run sees it: the Site Data record and the settings. The run displays and the
// pause dialog show nothing; a test that watches them overrides them.
class StubRunView : public RunView {
public:
    SiteRecord site = exampleSite();
    AppSettings options;

    void showRun(const RunDisplay&, const SubmissionRun&) override {}
    SiteRecord currentSite() override { return site; }
    void setCurrentSite(const SiteRecord& record) override { site = record; }
    void loadProfile(const LoadedProfile& profile) override { site = profile.record; }
    AppSettings settings() override { return options; }
    std::vector<std::string> customMessage() override { return {}; }
    void showPauseDialog() override {}
};

// The process works in `folder` while this lives, as error.log is written to the working folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace torvane::test
