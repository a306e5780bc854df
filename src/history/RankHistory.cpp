/*
 * Keeps rank check results and per-day request counts in one SQLite database, over a single
 * connection held for the object's life. Opening it switches the journal mode and then brings the
 * schema up to date, so later calls can rely on both tables being there. Reads and writes of rows
 * go through `run`, while transaction control goes through `exec`; both hand a failing SQLite code
 * to `fail`, which throws a RankHistoryError. Kinds are stored as names and turned back into enum
 * values when rows are read.
 */
#include "history/RankHistory.h"

#include "util/UtcTime.h"

#include <sqlite3.h>

#include <memory>

namespace torvane {

namespace {

// How long a write waits for another program's lock before it gives up.
constexpr int kBusyMs = 2000;

// Each step brings the schema from the version before it to its own; a database opened by an
// older Torvane is taken through the steps it lacks, in one transaction each.
constexpr const char* kMigrations[] = {
    // 1: the results
    "CREATE TABLE results ("
    " id INTEGER PRIMARY KEY,"
    " time TEXT NOT NULL,"
    " site TEXT NOT NULL,"
    " phrase TEXT NOT NULL,"
    " engine TEXT NOT NULL,"
    " depth INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " position INTEGER NOT NULL,"
    " reason TEXT NOT NULL);"
    "CREATE INDEX results_by_query ON results(site, phrase, time);",
    // 2: requests sent per engine and day, for the daily limits
    "CREATE TABLE requests ("
    " engine TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " count INTEGER NOT NULL,"
    " PRIMARY KEY (engine, day));",
};

// Finalizes its statement on every way out of a scope, including when `fail` throws. Finalizing
// null does nothing, so a failed prepare needs no special case. Keep it a local: a copy would
// finalize the same statement twice.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// SQLITE_TRANSIENT makes SQLite take its own copy, so the view has to stay valid only during this
// call. The length is passed explicitly because a view need not end in a null character.
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// An SQL NULL comes back as a null pointer and becomes an empty string. The byte count is asked
// for after the text, since fetching the text may convert the value and change its length.
std::string column(sqlite3_stmt* stmt, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, index)))
                : std::string();
}

} // namespace

// Searches by way of `rankKindName`, so reading and writing cannot disagree on the spelling. A new
// kind must be added to this list too, or its stored rows read back as NotChecked.
EngineRankResult::Kind rankKindFromName(std::string_view name) {
    using Kind = EngineRankResult::Kind;
    for (const Kind kind : {Kind::Found, Kind::NotFound, Kind::CouldNotCheck, Kind::NotChecked})
        if (rankKindName(kind) == name)
            return kind;
    return Kind::NotChecked;
}

std::string rankHistoryOutcome(const RankHistoryRow& row) {
    switch (row.kind) {
    case EngineRankResult::Kind::Found:
        return std::to_string(row.position);
    case EngineRankResult::Kind::NotFound:
        return "not in the first " + std::to_string(row.depth);
    case EngineRankResult::Kind::CouldNotCheck:
        return "could not check: " + row.reason;
    case EngineRankResult::Kind::NotChecked:
        break;
    }
    // Reached by NotChecked through its `break`.
    return "not checked: " + row.reason;
}

std::string RankHistory::timeText(std::chrono::system_clock::time_point when) {
    return isoUtcTime(when);
}

RankHistory::RankHistory(const std::filesystem::path& file) : file_(file) {
    // A folder that cannot be made is not reported here: the open below then fails and says so
    // with the file's path.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const int opened = sqlite3_open_v2(file.string().c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A constructor that throws runs no destructor: the handle sqlite gives back even when the
    // open fails is closed here, or a locked or damaged file would leak it.
    try {
        if (opened != SQLITE_OK)
            fail("open", opened);
        // Set before the first statement, because changing the journal mode and migrating may
        // already have to wait for a lock.
        sqlite3_busy_timeout(db_, kBusyMs);
        // Keeps result codes to the primary ones, since `fail` compares for equality with codes
        // such as SQLITE_BUSY, which an extended variant would not match.
        sqlite3_extended_result_codes(db_, 0);
        // WAL: readers (the History window, `rank history`) never hold up a check that writes.
        exec("PRAGMA journal_mode=WAL");
        migrate();
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

RankHistory::~RankHistory() {
    sqlite3_close_v2(db_);
}

void RankHistory::fail(const std::string& doing, int code) const {
    const std::string where = file_.string();
    // The connection's own message is the more precise one; the general text for the code serves
    // when the open gave back no handle at all.
    const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw RankHistoryError(
            "The rank history " + where + " is locked by another program; could not " + doing +
            " it. Nothing stored in it is lost: close the other program and " + "try again.");
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        throw RankHistoryError("The rank history " + where + " is damaged (" + detail +
                               "); could not " + doing +
                               " it. It was left as it is: move it aside to start a new one.");
    throw RankHistoryError("Could not " + doing + " the rank history " + where + ": " + detail);
}

void RankHistory::exec(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    // The message copy is only released, as `fail` asks the connection for its text. Freeing null
    // is allowed, so success takes the same path.
    sqlite3_free(message);
    if (code != SQLITE_OK)
        fail("write", code);
}

// A new database reports version 0 and runs every step; one at version 1 runs only
// `kMigrations[1]` and ends at 2. Steps already released must therefore keep their place and
// content, and new ones go at the end.
void RankHistory::migrate() {
    Statement version;
    int code = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version.stmt, nullptr);
    if (code != SQLITE_OK || (code = sqlite3_step(version.stmt)) != SQLITE_ROW)
        fail("read", code);
    const int have = sqlite3_column_int(version.stmt, 0);
    constexpr int known = static_cast<int>(std::size(kMigrations));
    // Adding a step without raising `kSchemaVersion`, or the reverse, stops the build here.
    static_assert(known == kSchemaVersion);
    if (have > known)
        throw RankHistoryError("The rank history " + file_.string() +
                               " was made by a newer Torvane (schema " + std::to_string(have) +
                               "); it was left as it is.");
    for (int step = have; step < known; ++step) {
        exec("BEGIN IMMEDIATE");
        char* message = nullptr;
        code = sqlite3_exec(db_, kMigrations[step], nullptr, nullptr, &message);
        sqlite3_free(message);
        if (code == SQLITE_OK)
            code = sqlite3_exec(db_, ("PRAGMA user_version=" + std::to_string(step + 1)).c_str(),
                                nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            fail("update", code);
        }
        exec("COMMIT");
    }
}

// The views in `values` must stay valid until they are bound. An exception thrown by `row` also
// leaves the statement finalized.
void RankHistory::run(const std::string& sql, const std::vector<Value>& values,
                      const std::function<void(sqlite3_stmt*)>& row, const char* doing) const {
    Statement statement;
    int code = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement.stmt, nullptr);
    if (code != SQLITE_OK)
        fail(doing, code);
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so `values[0]` fills the first question mark.
        const int index = static_cast<int>(i + 1);
        if (const auto* text = std::get_if<std::string_view>(&values[i]))
            bindText(statement.stmt, index, *text);
        else
            sqlite3_bind_int(statement.stmt, index, std::get<int>(values[i]));
    }
    // Statements that give no rows, such as the inserts, pass an empty `row`. Any code other than
    // SQLITE_ROW ends the loop, and only SQLITE_DONE counts as success.
    while ((code = sqlite3_step(statement.stmt)) == SQLITE_ROW)
        if (row)
            row(statement.stmt);
    if (code != SQLITE_DONE)
        fail(doing, code);
}

// The values must stand in the order of the column list. The id is left to SQLite, and `rows` uses
// it to order results with equal times.
void RankHistory::add(const RankHistoryRow& row) {
    run("INSERT INTO results (time, site, phrase, engine, depth, kind, position, reason) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {row.time, row.site, row.phrase, row.engine, row.depth, rankKindName(row.kind),
         row.position, row.reason},
        {}, "write");
}

std::vector<RankHistoryRow> RankHistory::rows(const RankHistoryFilter& filter) const {
    // The constant condition lets each filter add its part starting with AND, whichever of them
    // are set.
    std::string sql = "SELECT time, site, phrase, engine, depth, kind, position, reason FROM "
                      "results WHERE 1";
    std::vector<Value> values;
    // Adds the condition and its value together, so question marks and values stay in step. The
    // value is a view into `filter`, which outlives the query. For `since`, text comparison is
    // enough: "2026-12-17" sorts before "2026-12-17T09:30:00Z", so that whole day is included.
    const auto where = [&](const std::optional<std::string>& value, const char* condition) {
        if (value) {
            sql += condition;
            values.emplace_back(std::string_view(*value));
        }
    };
    where(filter.site, " AND site = ?");
    where(filter.phrase, " AND phrase = ?");
    where(filter.engine, " AND engine = ? COLLATE NOCASE");
    where(filter.since, " AND time >= ?");
    sql += " ORDER BY time, id";
    std::vector<RankHistoryRow> out;
    run(
        sql, values,
        [&out](sqlite3_stmt* stmt) {
            // The column numbers follow the SELECT list above; change both together.
            RankHistoryRow row;
            row.time = column(stmt, 0);
            row.site = column(stmt, 1);
            row.phrase = column(stmt, 2);
            row.engine = column(stmt, 3);
            row.depth = sqlite3_column_int(stmt, 4);
            row.kind = rankKindFromName(column(stmt, 5));
            row.position = sqlite3_column_int(stmt, 6);
            row.reason = column(stmt, 7);
            out.push_back(std::move(row));
        },
        "read");
    return out;
}

int RankHistory::requestsOn(std::string_view engine, std::string_view day) const {
    // Stays 0 when the engine has no row for that day.
    int count = 0;
    run(
        "SELECT count FROM requests WHERE engine = ? COLLATE NOCASE AND day = ?", {engine, day},
        [&count](sqlite3_stmt* stmt) { count = sqlite3_column_int(stmt, 0); }, "read");
    return count;
}

// The day's first request inserts a row with 1; later ones hit the primary key and add 1 to it.
void RankHistory::countRequest(std::string_view engine, std::string_view day) {
    run("INSERT INTO requests (engine, day, count) VALUES (?, ?, 1) "
        "ON CONFLICT(engine, day) DO UPDATE SET count = count + 1",
        {engine, day}, {}, "write");
}

// With a limit of 3, the first three calls return 0, 1 and 2 and count one each; the fourth
// returns 3 and counts nothing. The caller thus knows a request was refused when the result has
// reached a limit above 0.
int RankHistory::takeRequest(std::string_view engine, std::string_view day, int limit) {
    // The write lock is taken before the count is read, so that another program's check cannot
    // read the same count between the two.
    exec("BEGIN IMMEDIATE");
    // The BEGIN stands outside the block, since there is nothing to roll back if it fails. The
    // COMMIT stands inside, so a failed one is rolled back and does not leave the transaction open
    // for the next call.
    try {
        const int sent = requestsOn(engine, day);
        if (limit <= 0 || sent < limit)
            countRequest(engine, day);
        exec("COMMIT");
        return sent;
    } catch (...) {
        // Called directly and not through `exec`, so a failing rollback cannot replace the
        // exception being passed on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace torvane
