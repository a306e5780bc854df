#pragma once

#include "host/Host.h"

namespace torvane {

// Another host's services without its traffic display: for an HTTP client whose answers are not
// for the HTTP responses window (the rank check's pages), beside one whose answers are.
class QuietHost : public Host {
public:
    explicit QuietHost(Host& inner) : inner_(inner) {}

    void processEvents() override { inner_.processEvents(); }
    void showMessage(const std::string& text) override { inner_.showMessage(text); }
    void showError(const std::string& text) override { inner_.showError(text); }
    bool askYesNo(const std::string& text) override { return inner_.askYesNo(text); }
    std::optional<std::string> chooseOpenFile(const FileChoice& choice) override {
        return inner_.chooseOpenFile(choice);
    }
    std::optional<std::string> chooseSaveFile(const FileChoice& choice) override {
        return inner_.chooseSaveFile(choice);
    }
    void playSound(const std::string& path) override { inner_.playSound(path); }
    void openBrowser(const std::string& url) override { inner_.openBrowser(url); }
    void playInformationSound() override { inner_.playInformationSound(); }
    TimePoint now() override { return inner_.now(); }
    std::string shortDate(TimePoint when) override { return inner_.shortDate(when); }
    std::string longDate(TimePoint when) override { return inner_.longDate(when); }
    std::string longTime(TimePoint when) override { return inner_.longTime(when); }
    void transferEvent(TransferEvent, std::string_view) override {}

private:
    Host& inner_;
};

} // namespace torvane
