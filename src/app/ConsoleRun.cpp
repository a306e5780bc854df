#include "app/ConsoleRun.h"

#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "engines/EngineCatalogue.h"
#include "engines/EngineSelection.h"
#include "settings/CustomMessage.h"
#include "settings/SettingsStore.h"
#include "submit/SubmissionRunner.h"

#include "util/Printable.h"

#include <chrono>
#include <iostream>
#include <unistd.h>

namespace torvane::app {

namespace {

// The live progress line of a run on a terminal, on standard error: written and cleared with
// the terminal's own codes, past the escaping of data (the engine names in it are escaped).
class ProgressLine {
public:
    explicit ProgressLine(bool on) : on_(on && ::isatty(STDERR_FILENO)) {}
    ~ProgressLine() { clear(); }

    void show(const std::string& text) {
        if (!on_)
            return;
        const std::string line = "\r\x1b[K" + printable(text, "");
        shown_ = ::write(STDERR_FILENO, line.data(), line.size()) > 0;
    }
    void clear() {
        if (on_ && shown_)
            shown_ = ::write(STDERR_FILENO, "\r\x1b[K", 4) < 0;
    }

private:
    bool on_;
    bool shown_ = false;
};

class ConsoleRunView : public RunView {
public:
    ConsoleRunView(SiteRecord site, AppSettings settings, std::vector<std::string> customMessage,
                   size_t siteCount, bool quiet)
        : site_(std::move(site)), settings_(std::move(settings)),
          customMessage_(std::move(customMessage)), siteCount_(siteCount), quiet_(quiet),
          progress_(!quiet), start_(std::chrono::steady_clock::now()) {}

    void showRun(const RunDisplay& display, const SubmissionRun& run) override {
        if (!display.running)
            return progress_.clear();
        if (run.currentSite != shownSite_) {
            shownSite_ = run.currentSite;
            ++siteNumber_;
        }
        if (display.currentEngine.empty() || display.currentEngine == RunDisplay::kResting)
            return;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start_)
                                 .count();
        progress_.show("site " + std::to_string(siteNumber_) + " of " + std::to_string(siteCount_) +
                       ", engine " + std::to_string(run.completed + 1) + " of " +
                       std::to_string(display.gaugeMax) + ": " + display.currentEngine + ", " +
                       std::to_string(seconds) + " s");
    }

    void engineRecorded(const std::string& engine, const SubmissionOutcome& outcome) override {
        progress_.clear();
        ++counts_[outcome.kind];
        if (quiet_ && outcome.kind == SubmissionOutcome::Submitted)
            return;
        // With several sites each line says whose it is.
        if (siteCount_ > 1)
            std::cout << shownSite_ << ": ";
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

    // "2 submitted, 1 failed, 0 skipped; 1 site; 3 s; reports in DIR": the run's last line.
    std::string summary(const std::filesystem::path& baseDir) const {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start_)
                                 .count();
        std::string text = std::to_string(counts_[SubmissionOutcome::Submitted]) + " submitted, " +
                           std::to_string(counts_[SubmissionOutcome::Failed]) + " failed, " +
                           std::to_string(counts_[SubmissionOutcome::Skipped]) + " skipped; " +
                           std::to_string(siteCount_) + (siteCount_ == 1 ? " site; " : " sites; ") +
                           std::to_string(seconds) + " s";
        if (settings_.autoHtml || settings_.autoText)
            text += "; reports in " + (baseDir / "reports").string();
        return text;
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
    int notTaken() const {
        return counts_[SubmissionOutcome::Failed] + counts_[SubmissionOutcome::Skipped];
    }

private:
    SiteRecord site_;
    AppSettings settings_;
    std::vector<std::string> customMessage_;
    size_t siteCount_;
    bool quiet_;
    ProgressLine progress_;
    std::chrono::steady_clock::time_point start_;
    int counts_[3] = {}; // by SubmissionOutcome::Kind
    std::string shownSite_;
    size_t siteNumber_ = 0;
};

} // namespace

EngineList chooseEngines(const std::filesystem::path& baseDir, bool all) {
    // Both come sorted: the catalogue in list order, the major engines sorted on their way.
    return all ? makeEngineList(EngineCatalogue::load(baseDir)) : makeEngineList(majorEngines());
}

int runSubmission(const std::filesystem::path& baseDir, const SiteRecord& site,
                  const std::vector<std::string>& sites, const EngineList& engines, bool quiet) {
    ConsoleHost host;
    host.setQuiet(quiet);
    const AppSettings settings = SettingsStore().load();
    ConsoleRunView view(site, settings, loadCustomMessage(baseDir), sites.size(), quiet);
    SubmissionRunner runner(baseDir, host, view);
    // The stored port is read as start-up reads it; a text that is no number is reported and
    // leaves the client's own port.
    const std::optional<int> port = parseStoredNumber(settings.proxyPort);
    if (!port)
        host.showError(notAnIntegerMessage(settings.proxyPort));
    runner.setProxy(settings.proxyServer, port.value_or(kDefaultProxyPort));
    runner.setEnginesLeft(engines);
    host.onInterrupt([&runner] { runner.cancel(); });

    const SubmissionRunner::Ending ending = runner.run(sites, engines);
    if (!quiet)
        std::cerr << view.summary(baseDir) << std::endl;
    switch (ending) {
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
