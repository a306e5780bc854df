// torvane update: the engine data update, headless, in the current directory.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "update/DataUpdate.h"
#include "update/UpdateServer.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace torvane::app {

namespace {

// The update window on a terminal: the boxes start as the installation's update server, and the
// trace and the counters are printed as they change.
class ConsoleUpdateView : public UpdateView {
public:
    explicit ConsoleUpdateView(const UpdateServer& server) {
        boxes_.server = server.host;
        boxes_.user = server.user;
        boxes_.password = server.password;
    }

    void showUpdate(const UpdateDisplay& display) override {
        if (display.done != shownDone_ && display.done > 0)
            std::cout << display.done << " of " << display.total << std::endl;
        shownDone_ = display.done;
    }
    void clearTrace() override {}
    void addTrace(const std::string& line) override { std::cout << line << std::endl; }
    void clearFileList() override {}
    void addFileEntry(const std::string&) override {}
    UpdateBoxes boxes() override { return boxes_; }
    void setBoxes(const UpdateBoxes& boxes) override { boxes_ = boxes; }
    void closeWindow() override {}

private:
    UpdateBoxes boxes_;
    int shownDone_ = 0;
};

int runUpdate() {
    if (dataMissing())
        return kExitFailed;
    const std::filesystem::path baseDir = baseDirectory();
    ConsoleHost host;
    ConsoleUpdateView view(UpdateServer::read(baseDir));
    DataUpdate update(baseDir, host, view);
    update.setTlsRequired(updateTlsRequired(SettingsStore().load()));
    host.onInterrupt([&update] { update.cancel(); });

    switch (update.startUpdate()) {
    case DataUpdate::Ending::Completed:
        std::cout << update.display().heading << std::endl;
        return kExitOk;
    case DataUpdate::Ending::Cancelled:
        return host.interrupted() ? kExitInterrupted : kExitFailed;
    case DataUpdate::Ending::Failed:
    case DataUpdate::Ending::NotStarted:
        break;
    }
    return kExitFailed;
}

const CommandRegistration registration{{
    {"update", "Downloads fresh engine data from the update server", "update",
     "Downloads the engine data files from the update server (data/hosts.tvx,\n"
     "section [Update]: Host, User, Password) into data/, replacing the local\n"
     "copies: every file the server lists. Prints the FTP trace as it goes and\n"
     "\"N of M\" after each file.",
     "0  the update completed\n"
     "1  the logon, the listing or a download failed\n"
     "2  a wrong command line\n"
     "130  Ctrl-C cancelled it (the file in progress is not written)",
     "update"},
    [](CLI::App& command) { runs(command, runUpdate); },
}};

} // namespace

} // namespace torvane::app
