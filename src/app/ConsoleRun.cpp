/*
 * Runs a submission from the command line and turns its course into output and an exit code.
 * runSubmission ties a console host and a view to the runner, which reports back to the view while
 * it works. The view keeps a progress line on standard error and either prints outcomes as they
 * come or stores them for one JSON document. Its counts, filled along the way, feed the closing
 * summary, the document and the exit code, so these are read after the run has ended.
 */
#include "app/ConsoleRun.h"

#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "app/JsonOutput.h"
#include "app/TerminalOutput.h"
#include "engines/EngineCatalogue.h"
#include "engines/EngineSelection.h"
#include "reports/SubmissionReport.h"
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
    // When standard error is a file or pipe the line stays off, so no control codes end up in a
    // log.
    explicit ProgressLine(bool on) : on_(on && ::isatty(STDERR_FILENO)) {}
    ~ProgressLine() { clear(); }

    void show(const std::string& text) {
        if (!on_)
            return;
        // The codes go in front after escaping; passed through forTerminal they would be escaped
        // as well.
        const std::string line = "\r\x1b[K" + forTerminal(text);
        shown_ = ::write(STDERR_FILENO, line.data(), line.size()) > 0;
    }
    void clear() {
        // The four bytes are carriage return, ESC, [ and K. A failed write leaves shown_ true, so
        // the next clear tries again.
        if (on_ && shown_)
            shown_ = ::write(STDERR_FILENO, "\r\x1b[K", 4) < 0;
    }

private:
    bool on_;
    bool shown_ = false;
};

// The runner's view for a run without a window. It answers requests for the site, settings and
// message from its own copies, and gathers the outcomes.
class ConsoleRunView : public RunView {
public:
    ConsoleRunView(SiteRecord site, AppSettings settings, std::vector<std::string> customMessage,
                   size_t siteCount, bool quiet, bool json)
        : site_(std::move(site)), settings_(std::move(settings)),
          customMessage_(std::move(customMessage)), siteCount_(siteCount), quiet_(quiet),
          json_(json), progress_(!quiet), start_(std::chrono::steady_clock::now()) {}

    void showRun(const RunDisplay& display, const SubmissionRun& run) override {
        if (!display.running)
            return progress_.clear();
        // This comes before the early return below because engineRecorded and keep label results
        // with shownSite_. It starts empty, so the first address makes the number 1.
        if (run.currentSite != shownSite_) {
            shownSite_ = run.currentSite;
            ++siteNumber_;
        }
        // Between engines the last progress text is left standing.
        if (display.currentEngine.empty() || display.currentEngine == RunDisplay::kResting)
            return;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start_)
                                 .count();
        // completed counts finished engines, so the current one is one further: with 2 completed
        // of 40 the line reads "engine 3 of 40".
        progress_.show("site " + std::to_string(siteNumber_) + " of " + std::to_string(siteCount_) +
                       ", engine " + std::to_string(run.completed + 1) + " of " +
                       std::to_string(display.gaugeMax) + ": " + display.currentEngine + ", " +
                       std::to_string(seconds) + " s");
    }

    void engineRecorded(const std::string& engine, const SubmissionOutcome& outcome) override {
        // The progress line has to go first, or the result would be printed onto its remains.
        progress_.clear();
        // Counting precedes the returns below, so JSON and quiet runs reach the same totals and
        // exit code.
        ++counts_[outcome.kind];
        if (json_)
            return keep(engine, outcome);
        // Quiet hides successes alone; failed and skipped engines are still printed.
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
        // The folder is named when at least one automatic report format is switched on.
        if (settings_.autoHtml || settings_.autoText)
            text += "; reports in " + shownPath(baseDir / "reports");
        return text;
    }

    // Printed even in a quiet run, and on standard error so that a JSON document stays whole.
    void stoppedSilently(const std::string& reason) override { std::cerr << reason << std::endl; }
    AdviceFor adviceFor() const override { return AdviceFor::CommandLine; }

    SiteRecord currentSite() override { return site_; }
    // The replaced record also supplies the title under which keep files the results.
    void setCurrentSite(const SiteRecord& site) override { site_ = site; }
    void loadProfile(const LoadedProfile& profile) override { site_ = profile.record; }
    AppSettings settings() override { return settings_; }
    std::vector<std::string> customMessage() override { return customMessage_; }
    void showPauseDialog() override {}

    // The run as one JSON document: the sites in the order run, each with its engines' outcomes
    // and the reports written for it, then the counts.
    Json document(const std::filesystem::path& baseDir, const char* ending) const {
        Json sites = Json::array();
        // A site enters sites_ with its first recorded outcome. One that the run did not reach is
        // missing here, though siteCount_ in the summary includes it.
        for (const SiteResults& site : sites_) {
            Json reports = Json::array();
            for (const auto& [on, extension] :
                 {std::pair{settings_.autoHtml, ".htm"}, std::pair{settings_.autoText, ".txt"}}) {
                if (!on)
                    continue;
                std::error_code error;
                try {
                    const auto file = automaticReportPath(baseDir, site.title, extension);
                    // The error_code form returns false for a missing file instead of throwing, so
                    // just the reports found on disk are listed.
                    if (std::filesystem::is_regular_file(file, error))
                        reports.push_back(jsonUtf8(file.string()));
                } catch (const ReportTitleError&) {
                    // No report could be written under that title; the run said so.
                }
            }
            sites.push_back({{"site", jsonText(site.address)},
                             {"engines", site.engines},
                             {"reports", std::move(reports)}});
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start_)
                                 .count();
        return {{"sites", std::move(sites)},
                {"summary",
                 {{"submitted", counts_[SubmissionOutcome::Submitted]},
                  {"failed", counts_[SubmissionOutcome::Failed]},
                  {"skipped", counts_[SubmissionOutcome::Skipped]},
                  {"sites", siteCount_},
                  {"ending", ending},
                  {"seconds", seconds}}}};
    }

    // Engines that failed or were skipped, over all sites.
    int notTaken() const {
        return counts_[SubmissionOutcome::Failed] + counts_[SubmissionOutcome::Skipped];
    }

private:
    struct SiteResults {
        std::string address;
        std::string title; // the site's record as submitted: its reports' name
        Json engines = Json::array();
    };

    void keep(const std::string& engine, const SubmissionOutcome& outcome) {
        // Results arrive site by site, so comparing with the last entry is enough to tell when a
        // new one is due.
        if (sites_.empty() || sites_.back().address != shownSite_)
            sites_.push_back({shownSite_, site_.title});
        // The record may have been replaced since the entry was made; the latest title is the one
        // document looks reports up by.
        sites_.back().title = site_.title;
        // Indexed by outcome.kind, so the names must stay in the order of the enumeration's
        // values.
        static constexpr const char* kOutcomes[] = {"submitted", "failed", "skipped"};
        sites_.back().engines.push_back({{"engine", jsonText(engine)},
                                         {"outcome", kOutcomes[outcome.kind]},
                                         {"status", jsonText(outcome.message)},
                                         {"time", jsonTime(std::chrono::system_clock::now())}});
    }

    SiteRecord site_;
    AppSettings settings_;
    std::vector<std::string> customMessage_;
    size_t siteCount_;
    bool quiet_;
    bool json_;
    ProgressLine progress_;
    // A steady clock, so setting the system time during a run does not distort the seconds shown.
    std::chrono::steady_clock::time_point start_;
    // A new kind needs a slot here and a name in kOutcomes, since both are indexed without a
    // check.
    int counts_[3] = {}; // by SubmissionOutcome::Kind
    std::string shownSite_;
    size_t siteNumber_ = 0;
    std::vector<SiteResults> sites_;
};

} // namespace

// The base directory matters just for the full catalogue; the major engines are chosen without it.
EngineList chooseEngines(const std::filesystem::path& baseDir, bool all) {
    // Both come sorted: the catalogue in list order, the major engines sorted on their way.
    return all ? makeEngineList(EngineCatalogue::load(baseDir)) : makeEngineList(majorEngines());
}

int runSubmission(const std::filesystem::path& baseDir, const SiteRecord& site,
                  const std::vector<std::string>& sites, const EngineList& engines, bool quiet,
                  bool json) {
    // The host takes over Ctrl-C until it is destroyed. Host and view are declared before the
    // runner that is given them, so they outlive it.
    ConsoleHost host;
    host.setQuiet(quiet);
    host.setJsonOutput(json);
    const AppSettings settings = SettingsStore().load();
    ConsoleRunView view(site, settings, loadCustomMessage(baseDir), sites.size(), quiet, json);
    SubmissionRunner runner(baseDir, host, view);
    // The stored port is read as start-up reads it; a text that is no number is reported and
    // leaves the client's own port.
    const std::optional<int> port = parseStoredNumber(settings.proxyPort);
    // A bad port does not end the run: the error is shown and the default port used.
    if (!port)
        host.showError(notAnIntegerMessage(settings.proxyPort));
    runner.setProxy(settings.proxyServer, port.value_or(kDefaultProxyPort));
    runner.setEnginesLeft(engines);
    // The signal itself just sets a flag; cancel is called later from processEvents, outside the
    // signal handler.
    host.onInterrupt([&runner] { runner.cancel(); });

    const SubmissionRunner::Ending ending = runner.run(sites, engines);
    // The summary goes to standard error, leaving standard output to the results or the document.
    if (!quiet)
        std::cerr << view.summary(baseDir) << std::endl;
    // Written for a cancelled or stopped run too, with the ending named and the outcomes recorded
    // so far.
    if (json)
        printJson(view.document(baseDir, ending == SubmissionRunner::Ending::Completed ? "completed"
                                         : ending == SubmissionRunner::Ending::Cancelled
                                             ? "cancelled"
                                             : "stopped"));
    // One skipped engine among 40 already turns a completed run's code from 0 to 1.
    switch (ending) {
    case SubmissionRunner::Ending::Completed:
        // A script must be able to trust 0: every engine took every site.
        return view.notTaken() == 0 ? kExitOk : kExitFailed;
    case SubmissionRunner::Ending::Cancelled:
        // 130 is kept for Ctrl-C; a run cancelled in another way returns 1.
        return host.interrupted() ? kExitInterrupted : kExitFailed;
    case SubmissionRunner::Ending::Stopped:
        break;
    }
    return kExitFailed;
}

} // namespace torvane::app
