#pragma once

#include "host/Host.h"
#include "reports/SmtpMailer.h"

#include <functional>
#include <string>
#include <vector>

namespace torvane::test {

// A host that records what it is asked to show and runs a hook at each message point.
class EmailTestHost : public Host {
public:
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    int messagePoints = 0;
    std::function<void()> atMessagePoint;

    void processEvents() override {
        ++messagePoints;
        if (atMessagePoint)
            atMessagePoint();
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
    bool askYesNo(const std::string&) override { return false; }
    std::optional<std::string> chooseOpenFile(const FileChoice&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const FileChoice&) override { return std::nullopt; }
    void playSound(const std::string&) override {}
    void openBrowser(const std::string&) override {}
    std::string shortDate(TimePoint) override { return "12/16/2026"; }
    std::string longTime(TimePoint) override { return "10:19:12 AM"; }
};

// Keeps every status a send reports.
class RecordingSink : public MailStatusSink {
public:
    std::vector<MailStatus> statuses;

    void mailStatus(const MailStatus& status) override { statuses.push_back(status); }

    // The status texts in order, progress-only events left out.
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const MailStatus& status : statuses)
            if (!status.text.empty())
                result.push_back(status.text);
        return result;
    }
    bool saw(const std::string& text) const {
        for (const MailStatus& status : statuses)
            if (status.text == text)
                return true;
        return false;
    }
};

} // namespace torvane::test
