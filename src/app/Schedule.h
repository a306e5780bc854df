#pragma once

// Scheduled runs: a headless command run unattended every day, week or few hours, either by a
// pair of systemd user units (a service and its timer) or by a crontab line.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

struct Schedule {
    std::string name;                 // the units are torvane-NAME.service and .timer
    std::string every;                // "daily", "weekly" or a number of hours dividing 24
    std::vector<std::string> command; // the headless command's words, "submit" "--list" "L"
    std::filesystem::path program;    // the torvane executable, absolute
    std::filesystem::path baseDir;    // absolute
};

// Why NAME cannot name a schedule, or nothing when it can: letters, digits, '-' and '_', at most
// 64, starting with a letter or digit, so the unit names need no escaping.
std::optional<std::string> nameProblem(const std::string& name);

// Why EVERY is not a period, or nothing: daily, weekly, or hours that divide a day (1, 2, 3, 4,
// 6, 8, 12, 24), which the timer and cron both repeat from midnight at the same hours.
std::optional<std::string> everyProblem(const std::string& every);

// The words of a --command text, split at blanks; single and double quotes group words and a
// backslash takes the next character as it is. Nothing is expanded. Throws
// std::invalid_argument for an unclosed quote.
std::vector<std::string> splitCommandWords(const std::string& text);

// Why the words are not a command that may be scheduled, or nothing: submit, rank or indexnow
// submit, with no control characters in any word.
std::optional<std::string> commandProblem(const std::vector<std::string>& words);

// The units' text. The service runs the program once, in the base directory, as a oneshot
// whose output and exit status go to the journal; the timer starts it and catches up a run
// missed while the machine was off.
std::string serviceUnit(const Schedule& schedule);
std::string timerUnit(const Schedule& schedule);

// The same schedule as one crontab line, its words quoted for the shell cron runs it with.
std::string crontabLine(const Schedule& schedule);

// What `schedule list` reads back from a service unit written by serviceUnit: the period and the
// command as given. Nothing when the text is not such a unit.
struct ScheduleEntry {
    std::string every;
    std::string command;
};
std::optional<ScheduleEntry> readServiceUnit(const std::string& text);

} // namespace torvane::app
