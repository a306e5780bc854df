// torvane update: the engine data update, headless, in the current directory.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "app/JsonOutput.h"
#include "app/TerminalOutput.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "update/DataUpdate.h"
#include "update/UpdateServer.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

namespace torvane::app {

namespace {

struct UpdateOptions {
    bool verbose = false;
    bool quiet = false;
    bool json = false;
};

// The update window on a terminal: the boxes start as the installation's update server; each
// file of the listing is a line (or an entry of the JSON document) as it is done with, and the
// protocol trace goes to standard error when asked for.
class ConsoleUpdateView : public UpdateView {
public:
    ConsoleUpdateView(const UpdateServer& server, const UpdateOptions& options)
        : options_(options) {
        boxes_.server = server.host;
        boxes_.user = server.user;
        boxes_.password = server.password;
    }

    // The total is all the console keeps of a display. It stays 0 if none arrives, and the summary
    // and the document then report 0 files listed.
    void showUpdate(const UpdateDisplay& display) override { listed_ = display.total; }
    void clearTrace() override {}
    void addTrace(const std::string& line) override {
        if (options_.verbose)
            std::cerr << line << std::endl;
    }
    void clearFileList() override {}
    void addFileEntry(const std::string&) override {}
    UpdateBoxes boxes() override { return boxes_; }
    void setBoxes(const UpdateBoxes& boxes) override { boxes_ = boxes; }
    void closeWindow() override {}

    // Counts the file first, in every output mode, then either stores a JSON entry or prints a
    // line. The outcome value indexes both counts_ and kOutcomes, so the enumerators have to stay
    // 0, 1 and 2 in the order updated, not downloaded, failed.
    void fileEnded(const UpdateFileResult& result) override {
        ++counts_[result.outcome];
        static constexpr const char* kOutcomes[] = {"updated", "not downloaded", "failed"};
        if (options_.json) {
            // Entries gather here and go out in one document after the run. The bytes value is a
            // number for an updated file and null for the other outcomes, so an updated file of 0
            // bytes still differs from one that was not downloaded.
            files_.push_back(
                {{"name", jsonText(result.name)},
                 {"outcome", kOutcomes[result.outcome]},
                 {"status", jsonText(result.reason)},
                 {"bytes",
                  result.outcome == UpdateFileResult::Updated ? Json(result.bytes) : Json()},
                 {"time", jsonTime(std::chrono::system_clock::now())}});
            return;
        }
        switch (result.outcome) {
        case UpdateFileResult::Updated:
            // Quiet drops the lines of updated files only; the other two outcomes print
            // regardless. It does not thin the JSON entries, which were stored before this point.
            if (!options_.quiet)
                std::cout << "Updated: " << result.name << " (" << result.bytes
                          << (result.bytes == 1 ? " byte)" : " bytes)") << std::endl;
            break;
        case UpdateFileResult::NotDownloaded:
            std::cout << "Not downloaded: " << result.name << ": " << result.reason << std::endl;
            break;
        case UpdateFileResult::Failed:
            std::cout << "Failed: " << result.name << std::endl; // the error follows
            break;
        }
    }

    // "2 updated, 1 not downloaded, 0 failed of 3 files listed; 1 s; into DIR".
    std::string summary(const std::filesystem::path& dataFolder) const {
        return std::to_string(counts_[UpdateFileResult::Updated]) + " updated, " +
               std::to_string(counts_[UpdateFileResult::NotDownloaded]) + " not downloaded, " +
               std::to_string(counts_[UpdateFileResult::Failed]) + " failed of " +
               std::to_string(listed_) + (listed_ == 1 ? " file" : " files") + " listed; " +
               std::to_string(seconds()) + " s; into " + shownPath(dataFolder);
    }

    // Carries the same counts as summary() and adds the ending. The seconds are read anew, so the
    // document can show a higher figure than a summary printed just before it.
    Json document(const std::filesystem::path& dataFolder, const char* ending) const {
        Json summary = {{"listed", listed_},
                        {"updated", counts_[UpdateFileResult::Updated]},
                        {"notDownloaded", counts_[UpdateFileResult::NotDownloaded]},
                        {"failed", counts_[UpdateFileResult::Failed]},
                        {"ending", ending},
                        {"dataFolder", jsonUtf8(dataFolder.string())},
                        {"seconds", seconds()}};
        return {{"files", files_}, {"summary", std::move(summary)}};
    }

private:
    // Whole seconds since the view was built, cut rather than rounded: 1.9 s gives 1. The steady
    // clock keeps a change of the system time from distorting the figure.
    long long seconds() const {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                start_)
            .count();
    }

    UpdateOptions options_;
    UpdateBoxes boxes_;
    int listed_ = 0;
    int counts_[3] = {}; // by UpdateFileResult::Outcome
    Json files_ = Json::array();
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int runUpdate(const UpdateOptions& options) {
    // This check returns before the view exists, so neither a summary nor a JSON document is
    // printed here.
    if (dataMissing())
        return kExitFailed;
    const std::filesystem::path baseDir = baseDirectory();
    ConsoleHost host;
    host.setQuiet(options.quiet);
    host.setJsonOutput(options.json);
    ConsoleUpdateView view(UpdateServer::read(baseDir), options);
    DataUpdate update(baseDir, host, view);
    // The TLS setting and the interrupt handler both go in before startUpdate, which returns only
    // with the run's ending: set after it, they would come too late for this run.
    update.setTlsRequired(updateTlsRequired(SettingsStore().load()));
    host.onInterrupt([&update] { update.cancel(); });

    const DataUpdate::Ending ending = update.startUpdate();
    const std::filesystem::path dataFolder = baseDir / "data";
    // A run that did not start gets no summary. The line goes to standard error, which leaves
    // standard output to the file lines or the JSON document.
    if (!options.quiet && ending != DataUpdate::Ending::NotStarted)
        std::cerr << view.summary(dataFolder) << std::endl;
    // Printed whatever the ending, and even with --quiet. NotStarted has no word of its own and
    // appears as "failed".
    if (options.json)
        printJson(view.document(dataFolder, ending == DataUpdate::Ending::Completed   ? "completed"
                                            : ending == DataUpdate::Ending::Cancelled ? "cancelled"
                                                                                      : "failed"));
    switch (ending) {
    case DataUpdate::Ending::Completed:
        return kExitOk;
    case DataUpdate::Ending::Cancelled:
        // A cancelled run does not by itself mean Ctrl-C: the interrupted exit code also needs the
        // host to report an interrupt, and without one the run counts as failed.
        return host.interrupted() ? kExitInterrupted : kExitFailed;
    case DataUpdate::Ending::Failed:
    case DataUpdate::Ending::NotStarted:
        break;
    }
    return kExitFailed;
}

void define(CLI::App& command) {
    // The flags write into these fields by reference when the command line is parsed, after define
    // has returned. The copy of the shared pointer in the run callback keeps the object alive
    // until then.
    auto options = std::make_shared<UpdateOptions>();
    auto* verbose = command.add_flag("--verbose", options->verbose,
                                     "Also print the FTP dialogue (the password\n"
                                     "masked) on standard error");
    // CLI11 rejects a command line that has both --quiet and --verbose. The verbose flag is added
    // first because excludes needs its pointer; --json goes with either.
    command
        .add_flag("--quiet", options->quiet,
                  "Print only the files not downloaded and\n"
                  "errors: no summary")
        ->excludes(verbose);
    command.add_flag("--json", options->json,
                     "Print one JSON document of the files and the\n"
                     "summary (README, JSON output) instead of lines");
    runs(command, [options] { return runUpdate(*options); });
}

const CommandRegistration registration{{
    {"update", "Downloads fresh engine data from the update server",
     "update [--verbose | --quiet] [--json]",
     "Downloads the engine data files from the update server (data/hosts.tvx,\n"
     "section [Update]: Host, User, Password) into data/, replacing the local\n"
     "copies: every file the server lists. Prints a line per file (\"Updated: NAME\n"
     "(N bytes)\", \"Not downloaded: NAME: REASON\", \"Failed: NAME\") and a summary\n"
     "line on standard error.",
     "0  the update completed\n"
     "1  the logon, the listing or a download failed\n"
     "2  a wrong command line\n"
     "130  Ctrl-C cancelled it (the file in progress is not written)",
     "update --verbose"},
    define,
}};

} // namespace

} // namespace torvane::app
