/*
 * Checks the parts of a scheduled run and renders them as a systemd service and timer or as a
 * crontab line. The check functions return a message or nothing, and have to pass first, because
 * the rendering pastes name and interval in as they are. splitCommandWords breaks the typed
 * command into words, which are quoted anew for each target: execWord for ExecStart=, shellWord
 * for cron. readServiceUnit takes interval and command back from the lines serviceUnit wrote.
 */
#include "app/Schedule.h"

#include "app/ShellWord.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace torvane::app {

namespace {

bool isControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// A word as ExecStart= reads it: in double quotes, with the C escapes systemd undoes, and '%'
// and '$' doubled so that neither a specifier nor a variable is expanded.
std::string execWord(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        // The branches add only the extra character; the character itself follows below. 5% "off"
        // becomes "5%% \"off\"".
        if (c == '"' || c == '\\')
            out += '\\';
        else if (c == '%' || c == '$')
            out += c;
        out += c;
    }
    return out + "\"";
}

std::string joinedForShell(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + shellWord(word);
    return out;
}

// Everything the unit runs: the program, the base directory and the command.
std::vector<std::string> fullCommand(const Schedule& schedule) {
    std::vector<std::string> words{schedule.program.string(), "--base-dir",
                                   schedule.baseDir.string()};
    words.insert(words.end(), schedule.command.begin(), schedule.command.end());
    return words;
}

std::string onCalendar(const std::string& every) {
    if (every == "daily" || every == "weekly")
        return every;
    // "6" gives *-*-* 00/6:00:00, that is 0, 6, 12 and 18 o'clock. A step of 24 would go past the
    // hours of a day, so it is written as daily.
    return every == "24" ? "daily" : "*-*-* 00/" + every + ":00:00";
}

} // namespace

std::optional<std::string> nameProblem(const std::string& name) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    };
    // The name goes unquoted into unit lines and the service's file name, so this set keeps out
    // blanks, line breaks and '%'.
    if (name.empty() || name.size() > 64 || name[0] == '-' || name[0] == '_' ||
        !std::all_of(name.begin(), name.end(), allowed))
        return "a schedule's name has 1 to 64 letters, digits, '-' and '_', and starts with a "
               "letter or digit";
    return std::nullopt;
}

std::optional<std::string> everyProblem(const std::string& every) {
    if (every == "daily" || every == "weekly")
        return std::nullopt;
    int hours = 0;
    const auto [end, error] = std::from_chars(every.data(), every.data() + every.size(), hours);
    // "12" passes; "5" fails because 24 % 5 is 4, and "6h" because parsing stops at the h. "06"
    // would parse as 6 but is refused, since the text itself is pasted into the units. hours > 0
    // has to precede the division.
    if (error == std::errc() && end == every.data() + every.size() && hours > 0 &&
        24 % hours == 0 && every[0] != '0')
        return std::nullopt;
    return "--every takes daily, weekly or a number of hours that divides a day (1, 2, 3, 4, 6, "
           "8, 12 or 24)";
}

std::vector<std::string> splitCommandWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word so that a pair of quotes with nothing between them still counts as an
    // empty word.
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside double quotes a backslash takes the next character literally; inside single
        // quotes it is an ordinary character. A closing quote does not end the word, so a"b c"d
        // gives ab cd.
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < text.size())
                word += text[++i];
            else
                word += c;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '\'' || c == '"')
                quote = c;
            else if (c == '\\' && i + 1 < text.size())
                word += text[++i];
            else
                word += c;
        }
    }
    if (quote)
        throw std::invalid_argument("the command has an unclosed quote");
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::optional<std::string> commandProblem(const std::vector<std::string>& words) {
    // indexnow needs its second word checked too, because only its submit form is accepted.
    const bool allowed =
        !words.empty() && (words[0] == "submit" || words[0] == "rank" ||
                           (words[0] == "indexnow" && words.size() > 1 && words[1] == "submit"));
    if (!allowed)
        return "--command takes a headless run: \"submit ...\", \"rank ...\" or \"indexnow "
               "submit ...\"";
    // A line break in a word would cut the ExecStart= or crontab line in two. splitCommandWords
    // splits only at blanks and tabs, so one can get this far.
    for (const std::string& word : words)
        if (std::any_of(word.begin(), word.end(), isControl))
            return "the command holds a control character";
    return std::nullopt;
}

std::string serviceUnit(const Schedule& schedule) {
    std::string exec;
    for (const std::string& word : fullCommand(schedule))
        exec += (exec.empty() ? "" : " ") + execWord(word);
    // systemd ignores keys that start with X-, so these two lines serve only readServiceUnit. The
    // command is stored there in shell quoting, without the program and base directory that
    // ExecStart= carries.
    return "# Written by torvane schedule add; torvane schedule remove " + schedule.name +
           " removes it.\n"
           "[Unit]\n"
           "Description=Torvane scheduled run " +
           schedule.name +
           "\n"
           "X-Torvane-Every=" +
           schedule.every +
           "\n"
           "X-Torvane-Command=" +
           joinedForShell(schedule.command) +
           "\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           exec + "\n";
}

std::string timerUnit(const Schedule& schedule) {
    // Persistent=true makes up for a run missed while the machine was off. Unit= has to match the
    // name under which the service is installed.
    return "# Written by torvane schedule add; torvane schedule remove " + schedule.name +
           " removes it.\n"
           "[Unit]\n"
           "Description=Torvane scheduled run " +
           schedule.name + " (every " +
           (schedule.every == "daily"    ? std::string("day")
            : schedule.every == "weekly" ? std::string("week")
                                         : schedule.every + " hours") +
           ")\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=" +
           onCalendar(schedule.every) +
           "\n"
           "Persistent=true\n"
           "Unit=torvane-" +
           schedule.name +
           ".service\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string crontabLine(const Schedule& schedule) {
    const std::string when = schedule.every == "daily" || schedule.every == "24" ? "0 0 * * *"
                             : schedule.every == "weekly"                        ? "0 0 * * 1"
                                                          : "0 */" + schedule.every + " * * *";
    // cron makes a bare '%' a line break.
    std::string command;
    for (char c : joinedForShell(fullCommand(schedule)))
        command += c == '%' ? std::string("\\%") : std::string(1, c);
    return when + " " + command;
}

std::optional<ScheduleEntry> readServiceUnit(const std::string& text) {
    const auto value = [&text](std::string_view key) -> std::optional<std::string> {
        // The leading line break lets a key match only at the start of a line, never inside
        // another value. A key on the very first line is not found, but serviceUnit puts a comment
        // there.
        const std::string prefix = "\n" + std::string(key) + "=";
        const size_t at = text.find(prefix);
        if (at == std::string::npos)
            return std::nullopt;
        const size_t start = at + prefix.size();
        // On a last line without a line break find returns npos, and substr then takes everything
        // up to the end.
        return text.substr(start, text.find('\n', start) - start);
    };
    const auto every = value("X-Torvane-Every");
    const auto command = value("X-Torvane-Command");
    if (!every || !command)
        return std::nullopt;
    return ScheduleEntry{*every, *command};
}

} // namespace torvane::app
