/*
 * Checks that rank results survive from one check to the next in an SQLite file. Results go in
 * through a RankHistorySink, which reports trouble through error(), and come back through
 * RankHistory's rows and filters. The tests also open the file with SQLite directly, to look at
 * its settings, to build an old schema or to lock it, so they depend on the real file and not only
 * on the class.
 */
#include "history/RankHistory.h"
#include "history/RankHistorySink.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>

namespace torvane {
namespace {

using Kind = EngineRankResult::Kind;

class RankHistoryTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return RankHistory::fileIn(base.path()); }

    // A sink as a check uses it, its clock at a fixed time.
    void check(const std::string& time, std::vector<EngineRankResult> results,
               std::optional<std::string>* error = nullptr) {
        // Each call makes a sink of its own, as separate checks would. The tm starts zeroed
        // because strptime fills in only the fields it parses, and timegm reads it as UTC; mktime
        // would shift the time by the local zone.
        RankHistorySink sink(file(), [&time] {
            std::tm tm{};
            strptime(time.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
            return std::chrono::system_clock::from_time_t(timegm(&tm));
        });
        for (const EngineRankResult& result : results)
            sink.engineFinished("www.example.com", "red shoes", result);
        // A caller that passes error expects trouble and looks at it itself; for the others an
        // error fails the test.
        if (error)
            *error = sink.error();
        else
            EXPECT_FALSE(sink.error()) << *sink.error();
    }

    test::TempDir base;
};

TEST_F(RankHistoryTest, KeepsEveryResultOfSeveralChecksAndFiltersThem) {
    // Here the position comes before the depth: Brave was found at 12 within 200. A RankHistoryRow
    // has them the other way round, with the depth before the kind.
    check("2026-12-01T10:00:00Z", {{"Brave", Kind::Found, 12, 200, ""},
                                   {"SerpApi", Kind::CouldNotCheck, 0, 0, "429: quota"}});
    check("2026-12-08T10:00:00Z",
          {{"Brave", Kind::NotFound, 0, 200, ""}, {"SerpApi", Kind::Found, 3, 50, ""}});
    check("2026-12-15T10:00:00Z",
          {{"brave", Kind::Found, 9, 200, ""}, {"SerpApi", Kind::NotChecked, 0, 0, "ended"}});

    RankHistory history(file());
    const auto all = history.rows();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[1], (RankHistoryRow{"2026-12-01T10:00:00Z", "www.example.com", "red shoes",
                                      "SerpApi", 0, Kind::CouldNotCheck, 0, "429: quota"}));

    // The engine is matched without case, so BRAVE finds both "Brave" and "brave". The since day
    // itself is included: the check at 10:00 on 8 December stays and the one of 1 December goes,
    // which leaves two rows of the three.
    RankHistoryFilter brave;
    brave.engine = "BRAVE";
    brave.since = "2026-12-08";
    const auto rows = history.rows(brave);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, Kind::NotFound);
    EXPECT_EQ(rows[1].position, 9);
    RankHistoryFilter other;
    other.site = "www.other.com";
    EXPECT_TRUE(history.rows(other).empty());

    // The database is in WAL mode with the current schema version.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    const auto pragma = [db](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_step(stmt);
        // The text belongs to the statement and is gone once that is finalized, so it is copied
        // first.
        std::string value(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA user_version"), std::to_string(RankHistory::kSchemaVersion));
    sqlite3_close(db);
}

TEST_F(RankHistoryTest, AnOlderSchemaIsBroughtUpToDateKeepingItsRows) {
    // A database as the first schema made it.
    std::filesystem::create_directories(file().parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // Made with plain SQL, since RankHistory would create the current schema. user_version=1 marks
    // the file as the first version; SQLite's own default is 0. There is only a results table, so
    // the request counts used below need what the upgrade adds.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE results (id INTEGER PRIMARY KEY, time TEXT NOT NULL, site "
                     "TEXT NOT NULL, phrase TEXT NOT NULL, engine TEXT NOT NULL, depth "
                     "INTEGER NOT NULL, kind TEXT NOT NULL, position INTEGER NOT NULL, reason "
                     "TEXT NOT NULL);"
                     "INSERT INTO results VALUES (1, '2026-11-30T08:00:00Z', 's', 'p', "
                     "'Brave', 200, 'found', 4, '');"
                     "PRAGMA user_version=1;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    RankHistory history(file());
    ASSERT_EQ(history.rows().size(), 1u);
    EXPECT_EQ(history.rows()[0].position, 4);
    // Counts are kept per engine and day: two calls for 30 November give 2, and a day without
    // calls gives 0.
    history.countRequest("Brave", "2026-11-30");
    history.countRequest("Brave", "2026-11-30");
    EXPECT_EQ(history.requestsOn("Brave", "2026-11-30"), 2);
    EXPECT_EQ(history.requestsOn("Brave", "2026-12-01"), 0);
}

TEST_F(RankHistoryTest, ALockedOrDamagedDatabaseIsAClearErrorAndLosesNoRow) {
    // Creates the database, so that there is a file to lock and a row that must outlast the
    // trouble.
    check("2026-12-01T10:00:00Z", {{"Brave", Kind::Found, 12, 200, ""}});

    // Another process holds a write lock on the database while the next check finishes.
    const std::filesystem::path release = base / "release";
    // isolation_level=None stops Python from managing transactions, so BEGIN EXCLUSIVE holds until
    // the ROLLBACK. The flush matters because output to a pipe is buffered and the test waits for
    // "locked". The child looks for the release file 600 times at 0.05 s, so it ends by itself
    // after about 30 s if the test stops early.
    const std::string script = "import os, sqlite3, sys, time\n"
                               "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                               "db.execute('BEGIN EXCLUSIVE')\n"
                               "print('locked', flush=True)\n"
                               "for _ in range(600):\n"
                               "    if os.path.exists(sys.argv[2]): break\n"
                               "    time.sleep(0.05)\n"
                               "db.execute('ROLLBACK')\n";
    {
        test::ChildProcess locker("/usr/bin/python3",
                                  {"-c", script, file().string(), release.string()}, base.path());
        // The check must not start before the lock is held, or it would simply succeed. This waits
        // up to 30 s.
        for (int i = 0; i < 600 && locker.output().find("locked") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(locker.output().find("locked"), std::string::npos) << locker.errors();
        std::optional<std::string> error;
        check("2026-12-02T10:00:00Z", {{"Brave", Kind::Found, 7, 200, ""}}, &error);
        // Must come before wait(), which would otherwise last until the child gives up.
        base.write("release", "");
        EXPECT_EQ(locker.wait(), 0) << locker.errors();
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("is locked by another program"), std::string::npos) << *error;
    }
    // Only the first check's row is there: the one that met the lock gave an error and stored
    // nothing.
    EXPECT_EQ(RankHistory(file()).rows().size(), 1u);

    // A file that is no database: the error says so, and the file is left as it was.
    const std::string damaged(4096, 'x');
    base.write(RankHistory::kFile, damaged);
    // Removes what write-ahead logging may have left beside the old database, so that the damaged
    // file stands alone.
    std::filesystem::remove(file().string() + "-wal");
    std::filesystem::remove(file().string() + "-shm");
    std::optional<std::string> error;
    check("2026-12-03T10:00:00Z", {{"Brave", Kind::Found, 5, 200, ""}}, &error);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("is damaged"), std::string::npos) << *error;
    EXPECT_NE(error->find("move it aside"), std::string::npos);
    EXPECT_EQ(base.read(RankHistory::kFile), damaged);
}

} // namespace
} // namespace torvane
