#pragma once

#include "history/RankHistory.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace torvane {

// Stores each engine result of a check in the rank history as the check reports it. The history
// is opened at the first result; when it cannot be opened or written (locked, damaged), the
// sink keeps the error, stores nothing more, and the check goes on: its caller says the error
// once the check is over.
class RankHistorySink : public RankResultSink {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    RankHistorySink(std::filesystem::path file, Clock clock)
        : file_(std::move(file)), clock_(std::move(clock)) {}

    void engineFinished(std::string_view site, std::string_view phrase,
                        const EngineRankResult& result) override {
        if (error_)
            return;
        try {
            if (!history_)
                history_ = std::make_unique<RankHistory>(file_);
            history_->add(RankHistoryRow{RankHistory::timeText(clock_()), std::string(site),
                                         std::string(phrase), result.engine, result.depth,
                                         result.kind, result.position, result.reason});
        } catch (const std::exception& failure) {
            error_ = failure.what();
            history_.reset();
        }
    }

    // Why results were not stored, if they were not.
    const std::optional<std::string>& error() const { return error_; }

private:
    std::filesystem::path file_;
    Clock clock_;
    std::unique_ptr<RankHistory> history_;
    std::optional<std::string> error_;
};

} // namespace torvane
