#pragma once

#include "net/SmtpMailer.h"

#include <string>
#include <vector>

namespace torvane::test {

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
