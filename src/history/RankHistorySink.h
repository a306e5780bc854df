#pragma once

#include "history/RankHistory.h"
#include "ranking/RankRequestLedger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace torvane {

// Stores each engine result of a check in the rank history as the check reports it, and counts
// the requests sent to each defined engine against its daily limit. The history is opened at the
// first result or request; when it cannot be opened or written (locked, damaged), the sink keeps
// the error, stores and counts nothing more, and the check goes on (an engine with a daily limit
// is then not asked): its caller says the error once the check is over.
class RankHistorySink : public RankResultSink, public RankRequestLedger {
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

    int takeRequest(std::string_view engine, int limit) override {
        if (error_)
            throw RankHistoryError(*error_);
        try {
            if (!history_)
                history_ = std::make_unique<RankHistory>(file_);
            return history_->takeRequest(engine, RankHistory::timeText(clock_()).substr(0, 10),
                                         limit);
        } catch (const std::exception& failure) {
            error_ = failure.what();
            history_.reset();
            throw RankHistoryError(*error_);
        }
    }

    // Why results were not stored or requests not counted, if they were not.
    const std::optional<std::string>& error() const { return error_; }

private:
    std::filesystem::path file_;
    Clock clock_;
    std::unique_ptr<RankHistory> history_;
    std::optional<std::string> error_;
};

} // namespace torvane
