#include "app/ConsoleRun.h"

#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "engines/EngineCatalogue.h"
#include "engines/EngineSelection.h"
#include "settings/CustomMessage.h"
#include "settings/SettingsStore.h"
#include "submit/SubmissionRunner.h"

#include <iostream>

namespace torvane::app {

namespace {

class ConsoleRunView : public RunView {
public:
    ConsoleRunView(SiteRecord site, AppSettings settings, std::vector<std::string> customMessage)
        : site_(std::move(site)), settings_(std::move(settings)),
          customMessage_(std::move(customMessage)) {}

    void showRun(const RunDisplay&, const SubmissionRun&) override {}

    void engineRecorded(const std::string& engine, const SubmissionOutcome& outcome) override {
        if (outcome.kind != SubmissionOutcome::Submitted)
            ++notTaken_;
        switch (outcome.kind) {
        case SubmissionOutcome::Submitted:
            std::cout << "Submitted: " << engine << std::endl;
            break;
        case SubmissionOutcome::Failed:
            std::cout << "Failed: " << engine << ": " << outcome.message << std::endl;
            break;
        case SubmissionOutcome::Skipped:
            std::cout << "Skipped: " << engine << std::endl;
            break;
        }
    }

    void stoppedSilently(const std::string& reason) override { std::cerr << reason << std::endl; }
    AdviceFor adviceFor() const override { return AdviceFor::CommandLine; }

    SiteRecord currentSite() override { return site_; }
    void setCurrentSite(const SiteRecord& site) override { site_ = site; }
    void loadProfile(const LoadedProfile& profile) override { site_ = profile.record; }
    AppSettings settings() override { return settings_; }
    std::vector<std::string> customMessage() override { return customMessage_; }
    void showPauseDialog() override {}

    // Engines that failed or were skipped, over all sites.
    int notTaken() const { return notTaken_; }

private:
    int notTaken_ = 0;
    SiteRecord site_;
    AppSettings settings_;
    std::vector<std::string> customMessage_;
};

} // namespace

EngineList chooseEngines(const std::filesystem::path& baseDir, bool all) {
    // Both come sorted: the catalogue in list order, the major engines sorted on their way.
    return all ? makeEngineList(EngineCatalogue::load(baseDir)) : makeEngineList(majorEngines());
}

int runSubmission(const std::filesystem::path& baseDir, const SiteRecord& site,
                  const std::vector<std::string>& sites, const EngineList& engines) {
    ConsoleHost host;
    const AppSettings settings = SettingsStore().load();
    ConsoleRunView view(site, settings, loadCustomMessage(baseDir));
    SubmissionRunner runner(baseDir, host, view);
    // The stored port is read as start-up reads it; a text that is no number is reported and
    // leaves the client's own port.
    const std::optional<int> port = parseStoredNumber(settings.proxyPort);
    if (!port)
        host.showError(notAnIntegerMessage(settings.proxyPort));
    runner.setProxy(settings.proxyServer, port.value_or(kDefaultProxyPort));
    runner.setEnginesLeft(engines);
    host.onInterrupt([&runner] { runner.cancel(); });

    switch (runner.run(sites, engines)) {
    case SubmissionRunner::Ending::Completed:
        // A script must be able to trust 0: every engine took every site.
        return view.notTaken() == 0 ? kExitOk : kExitFailed;
    case SubmissionRunner::Ending::Cancelled:
        return host.interrupted() ? kExitInterrupted : kExitFailed;
    case SubmissionRunner::Ending::Stopped:
        break;
    }
    return kExitFailed;
}

} // namespace torvane::app
