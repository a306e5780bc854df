#pragma once

#include "host/Host.h"

#include <functional>

namespace torvane::app {

// The host of the headless commands: messages go to standard error and do not wait, there is
// nothing to choose from, and Ctrl-C becomes a request to cancel, seen at the next message point.
class ConsoleHost : public Host {
public:
    ConsoleHost();
    ~ConsoleHost() override;

    // Called once, at a message point, after the first Ctrl-C.
    void onInterrupt(std::function<void()> handler) { interruptHandler_ = std::move(handler); }
    bool interrupted() const;
    // Messages other than errors are not shown (--quiet).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // Standard output carries a JSON document (--json): every message goes to standard error.
    void setJsonOutput(bool json) { json_ = json; }

    void processEvents() override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    std::optional<std::string> chooseOpenFile(const FileChoice& choice) override;
    std::optional<std::string> chooseSaveFile(const FileChoice& choice) override;
    void playSound(const std::string& path) override;
    // Through xdg-open; throws "Couldn't launch default browser" when that fails.
    void openBrowser(const std::string& url) override;

private:
    std::function<void()> interruptHandler_;
    bool interruptHandled_ = false;
    bool quiet_ = false;
    bool json_ = false;
};

} // namespace torvane::app
