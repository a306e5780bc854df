#pragma once

#include "ranking/RankOutcome.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace torvane {

// Why the history could not be read or written: the database is locked by another program,
// damaged, or made by a newer Torvane. The text says which and what to do; no stored row is lost.
class RankHistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One stored engine result of a rank check.
struct RankHistoryRow {
    std::string time; // when the engine was done, UTC, "2026-12-17T09:30:00Z"
    std::string site;
    std::string phrase;
    std::string engine;
    int depth = 0;
    EngineRankResult::Kind kind = EngineRankResult::Kind::NotChecked;
    int position = 0;
    std::string reason;

    bool operator==(const RankHistoryRow&) const = default;
};

// Which rows to read: each set field must match exactly (letter case ignored for the engine);
// `since` is a date "YYYY-MM-DD" (or a time in the rows' form), compared with the row's time.
struct RankHistoryFilter {
    std::optional<std::string> site;
    std::optional<std::string> phrase;
    std::optional<std::string> engine;
    std::optional<std::string> since;
};

// The history of every rank check in an SQLite database (reports/rankhistory.sqlite): one row
// per engine result, and the requests each engine was sent per day. It is opened in WAL mode, so
// a reader never blocks the check that writes; the schema carries its version (user_version)
// and is brought up to date step by step when an older database is opened. A database another
// program holds locked is waited for a moment, then given up with a RankHistoryError, and so is a
// damaged file: the file is never replaced or cleared, so the rows it holds are not lost.
class RankHistory {
public:
    static constexpr const char* kFile = "reports/rankhistory.sqlite";
    static constexpr int kSchemaVersion = 2;

    // Opens the database, making it (and its folder) when it does not exist.
    explicit RankHistory(const std::filesystem::path& file);
    ~RankHistory();
    RankHistory(const RankHistory&) = delete;
    RankHistory& operator=(const RankHistory&) = delete;

    static std::filesystem::path fileIn(const std::filesystem::path& baseDir) {
        return baseDir / kFile;
    }

    void add(const RankHistoryRow& row);
    // In time order, then in the order stored.
    std::vector<RankHistoryRow> rows(const RankHistoryFilter& filter = {}) const;

    // The requests sent to an engine on a day (UTC, "YYYY-MM-DD"), and one more counted.
    int requestsOn(std::string_view engine, std::string_view day) const;
    void countRequest(std::string_view engine, std::string_view day);
    // One more counted unless `limit` (0: none) are counted already, in one transaction that
    // holds the database's write lock; the count before, either way.
    int takeRequest(std::string_view engine, std::string_view day, int limit);

    // "2026-12-17T09:30:00Z" for a time point.
    static std::string timeText(std::chrono::system_clock::time_point when);

private:
    using Value = std::variant<std::string_view, int>;
    // Runs one statement with `values` bound in order, handing each row it gives to `row`; a
    // failure is said as what was being done ("read", "write").
    void run(const std::string& sql, const std::vector<Value>& values,
             const std::function<void(sqlite3_stmt*)>& row, const char* doing) const;
    void exec(const char* sql);
    [[noreturn]] void fail(const std::string& doing, int code) const;
    void migrate();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

// What a row came to, in words: "12", "not in the first 200", "could not check: REASON",
// "not checked: REASON".
std::string rankHistoryOutcome(const RankHistoryRow& row);

// "found" ... as stored; the kind of a stored name (not checked for an unknown one).
EngineRankResult::Kind rankKindFromName(std::string_view name);

} // namespace torvane
