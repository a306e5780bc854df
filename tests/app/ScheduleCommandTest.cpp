/*
 * Runs the built program as a child process with `schedule` arguments and compares its exit
 * status, its output and the unit files it leaves with exact expected text. The fixture keeps
 * everything under one temporary folder: the program works in base() and finds its configuration
 * and runtime folders through XDG variables, so the tester's own timers stay out of reach. A
 * schedule takes one of two forms, a systemd service with its timer or a crontab line on standard
 * output, and the tests cover both. Refused input must end with status 2 and leave no unit folder
 * behind.
 */
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// The runtime folder given holds no systemd socket, so no user session runs for the program:
// without --systemd it falls back to the crontab line.
class ScheduleCommandTest : public ::testing::Test {
protected:
    // Only base() is created. The configuration folder stays absent, so if units() exists later
    // the program made it, which the checks for "nothing written" rely on.
    void SetUp() override { std::filesystem::create_directories(base()); }

    std::filesystem::path base() const { return dir / "base"; }
    // Must match the XDG_CONFIG_HOME given in schedule(): systemd looks for a user's units in
    // systemd/user below that folder.
    std::filesystem::path units() const { return dir / "config/systemd/user"; }
    test::CommandResult schedule(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"schedule"};
        all.insert(all.end(), args.begin(), args.end());
        return test::runTorvane(all, base(),
                                {{"XDG_CONFIG_HOME", (dir / "config").string()},
                                 {"XDG_RUNTIME_DIR", (dir / "run").string()}});
    }
    std::string unit(const std::string& file) const {
        return test::TempDir::readPath(units() / file);
    }
    // The expected lines hold the program's absolute path with symbolic links resolved;
    // canonical() throws if the binary has not been built.
    std::string program() const { return std::filesystem::canonical(TORVANE_BINARY).string(); }

    test::TempDir dir;
};

// The cases share the name "job", so from the second one on they also show that adding an existing
// name replaces both units.
TEST_F(ScheduleCommandTest, WritesAServiceAndATimerForEachKindOfRun) {
    struct Case {
        std::string every, command, execTail, onCalendar, timerDescription;
    };
    // In the first case the shell-like quotes make `my sites` one word, which ExecStart then holds
    // as "my sites". In the last, % becomes %%, $ becomes $$, and the double quote and the
    // backslash each gain a backslash. A period of 6 becomes 00/6, that is 0, 6, 12 and 18
    // o'clock.
    const std::vector<Case> cases{
        {"daily", "submit --list 'my sites' --major", R"("submit" "--list" "my sites" "--major")",
         "daily", "every day"},
        {"weekly", "rank --site www.example.com --phrase 'blue widgets' --all",
         R"("rank" "--site" "www.example.com" "--phrase" "blue widgets" "--all")", "weekly",
         "every week"},
        // '%' and '$' reach the program as typed: systemd expands neither.
        {"6", R"(indexnow submit --sitemap 'a%b$c"d\e')",
         R"("indexnow" "submit" "--sitemap" "a%%b$$c\"d\\e")", "*-*-* 00/6:00:00", "every 6 hours"},
    };
    // Where systemd is installed it reads the units as it would run them.
    std::string analyzer;
    // The loop has no break, so the last folder that holds the tool wins. With none, analyzer
    // stays empty and the test compares text only.
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (std::filesystem::exists(std::filesystem::path(folder) / "systemd-analyze"))
            analyzer = std::string(folder) + "/systemd-analyze";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto added =
            schedule({"add", "job", "--every", c.every, "--command", c.command, "--systemd"});
        // Stops the test here, since after a failed add the comparisons would read missing units
        // or those of the previous case.
        ASSERT_EQ(added.exitCode, 0) << added.err;
        // The command appears twice: as typed under X-Torvane-Command, a key systemd ignores for
        // its X- prefix, and split into quoted words in ExecStart. --base-dir is written out
        // because systemd does not start the program in the folder where the schedule was added.
        EXPECT_EQ(unit("torvane-job.service"),
                  "# Written by torvane schedule add; torvane schedule remove job removes it.\n"
                  "[Unit]\n"
                  "Description=Torvane scheduled run job\n"
                  "X-Torvane-Every=" +
                      c.every + "\nX-Torvane-Command=" + c.command +
                      "\n\n[Service]\nType=oneshot\nExecStart=\"" + program() +
                      "\" \"--base-dir\" \"" + base().string() + "\" " + c.execTail + "\n");
        // Persistent=true lets systemd catch up on a run missed while the machine was off.
        EXPECT_EQ(unit("torvane-job.timer"),
                  "# Written by torvane schedule add; torvane schedule remove job removes it.\n"
                  "[Unit]\n"
                  "Description=Torvane scheduled run job (" +
                      c.timerDescription + ")\n\n[Timer]\nOnCalendar=" + c.onCalendar +
                      "\nPersistent=true\nUnit=torvane-job.service\n\n[Install]\n"
                      "WantedBy=timers.target\n");
        if (!analyzer.empty()) {
            test::ChildProcess verify(analyzer,
                                      {"verify", (units() / "torvane-job.service").string(),
                                       (units() / "torvane-job.timer").string()},
                                      base());
            EXPECT_EQ(verify.wait(), 0) << verify.output() << verify.errors();
        }
    }
}

TEST_F(ScheduleCommandTest, WithoutAUserSessionPrintsTheCrontabLineAndWritesNothing) {
    const auto added = schedule({"add", "nightly", "--every", "daily", "--command",
                                 "submit --list \"it's 100%\" --engines IndexNow"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // Cron reads a bare % as a newline, so it is written \%. The apostrophe closes the quoted
    // word, stands escaped and opens it again: it's becomes 'it'\''s. Words without special
    // characters stay unquoted.
    EXPECT_EQ(added.out, "0 0 * * * " + program() + " --base-dir " + base().string() +
                             R"( submit --list 'it'\''s 100\%' --engines IndexNow)"
                             "\n");
    // The advice goes to standard error, which leaves standard output holding the crontab line
    // alone.
    EXPECT_NE(added.err.find("crontab -e"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(units()));

    // Weekly means midnight on Monday (day 1), and 8 means minute 0 of the hours 0, 8 and 16.
    const auto weekly =
        schedule({"add", "w", "--every", "weekly", "--command", "rank --all", "--crontab"});
    EXPECT_TRUE(weekly.out.starts_with("0 0 * * 1 ")) << weekly.out;
    const auto hourly =
        schedule({"add", "h", "--every", "8", "--command", "rank --all", "--crontab"});
    EXPECT_TRUE(hourly.out.starts_with("0 */8 * * * ")) << hourly.out;
}

TEST_F(ScheduleCommandTest, ListsAndRemovesSchedules) {
    ASSERT_EQ(
        schedule({"add", "b-weekly", "--every", "weekly", "--command", "rank --all", "--systemd"})
            .exitCode,
        0);
    // Added after b-weekly yet listed before it below, so the listing does not follow the order of
    // adding.
    ASSERT_EQ(schedule({"add", "a_daily", "--every", "daily", "--command",
                        "submit --list 'my sites' --all", "--systemd"})
                  .exitCode,
              0);
    EXPECT_EQ(schedule({"list"}).out, "a_daily\tdaily\tsubmit --list 'my sites' --all\n"
                                      "b-weekly\tweekly\trank --all\n");

    const auto removed = schedule({"remove", "b-weekly"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_FALSE(std::filesystem::exists(units() / "torvane-b-weekly.timer"));
    EXPECT_FALSE(std::filesystem::exists(units() / "torvane-b-weekly.service"));
    EXPECT_EQ(schedule({"list"}).out, "a_daily\tdaily\tsubmit --list 'my sites' --all\n");
    // A well-formed name without a schedule gives status 1; status 2 is kept for arguments that
    // are refused outright.
    EXPECT_EQ(schedule({"remove", "b-weekly"}).exitCode, 1);
}

TEST_F(ScheduleCommandTest, RefusesUnsafeNamesPeriodsAndCommands) {
    // Names may not leave the unit folder, look like an option or hold a dot. A step of 5 hours
    // would be uneven, with 20:00 followed by 0:00 four hours later, whereas 1, 6 and 8 divide the
    // day. The refused commands include other subcommands, a foreign program, an open quote and a
    // line break, which would start a new line in a unit or crontab.
    const std::vector<std::vector<std::string>> refused{
        {"add", "../escape", "--every", "daily", "--command", "submit --all"},
        {"add", "-x", "--every", "daily", "--command", "submit --all"},
        {"add", "a.b", "--every", "daily", "--command", "submit --all"},
        {"add", "job", "--every", "5", "--command", "submit --all"},
        {"add", "job", "--every", "0", "--command", "submit --all"},
        {"add", "job", "--every", "monthly", "--command", "submit --all"},
        {"add", "job", "--every", "daily", "--command", "update"},
        {"add", "job", "--every", "daily", "--command", "settings Proxy 1"},
        {"add", "job", "--every", "daily", "--command", "indexnow key --new"},
        {"add", "job", "--every", "daily", "--command", "sh -c 'rm -rf ~'"},
        {"add", "job", "--every", "daily", "--command", "submit --list 'open"},
        {"add", "job", "--every", "daily", "--command", "submit --list 'a\nb'"},
        {"add", "job", "--every", "daily", "--command", "submit --all", "--crontab", "--systemd"},
        {"remove", "../../x"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[1] + " " + args.back());
        const auto result = schedule(args);
        EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
        EXPECT_NE(result.err.find("Usage: torvane schedule"), std::string::npos) << result.err;
    }
    // Checked once after the loop, so it covers all the refused calls together.
    EXPECT_FALSE(std::filesystem::exists(units()));
}

TEST_F(ScheduleCommandTest, TheBaseDirectoryIsTheOneGivenByBaseDir) {
    // The relative "base" is resolved against the working folder, dir.path(), and must come out
    // absolute, because cron starts its commands from another folder.
    const auto added = test::runTorvane(
        {"--base-dir", "base", "schedule", "add", "n", "--every", "1", "--command", "rank --all"},
        dir.path(), {{"XDG_RUNTIME_DIR", (dir / "run").string()}});
    EXPECT_EQ(added.out,
              "0 */1 * * * " + program() + " --base-dir " + base().string() + " rank --all\n");
    // A base folder that does not exist is an error with status 1.
    const auto missing =
        test::runTorvane({"--base-dir", (dir / "none").string(), "schedule", "list"}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot work in"), std::string::npos) << missing.err;
}

} // namespace
