#pragma once

#include "host/Host.h"

#include <functional>
#include <string>
#include <vector>

namespace torvane::test {

// A host for tests: records every message, sound and browser call, answers questions and file
// choices as told, and runs a test's hook at each message point (to press Cancel, Skip or Pause
// at a chosen moment). Dates are fixed so reports compare byte for byte.
class ScriptedHost : public Host {
public:
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<std::string> sounds;
    std::vector<std::string> browsed;
    bool answerYes = true;
    std::optional<std::string> fileAnswer;
    std::function<void()> onProcessEvents;
    std::function<void(const std::string&)> onMessage;
    int processEventsCalls = 0;
    int informationSounds = 0;

    void processEvents() override {
        ++processEventsCalls;
        if (onProcessEvents)
            onProcessEvents();
    }
    void showMessage(const std::string& text) override {
        messages.push_back(text);
        if (onMessage)
            onMessage(text);
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    bool askYesNo(const std::string& text) override {
        messages.push_back(text);
        return answerYes;
    }
    std::optional<std::string> chooseOpenFile(const FileChoice&) override { return fileAnswer; }
    std::optional<std::string> chooseSaveFile(const FileChoice&) override { return fileAnswer; }
    void playSound(const std::string& path) override { sounds.push_back(path); }
    void openBrowser(const std::string& url) override { browsed.push_back(url); }
    void playInformationSound() override { ++informationSounds; }

    std::string shortDate(TimePoint) override { return "12/16/2026"; }
    std::string longDate(TimePoint) override { return "Wednesday, December 16, 2026"; }
    std::string longTime(TimePoint) override { return "10:19:12 AM"; }
};

} // namespace torvane::test
