// torvane schedule add|list|remove: scheduled headless runs as systemd user units, or as a
// crontab line where no systemd user session runs.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/Schedule.h"
#include "app/TerminalOutput.h"
#include "util/FileIo.h"

#include <CLI/CLI.hpp>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>

// POSIX leaves it to the program to declare environ. It goes to posix_spawnp below, so that
// systemctl sees the same environment, XDG_RUNTIME_DIR among it, that userSessionRuns looked at.
extern char** environ;

namespace torvane::app {

namespace {

namespace fs = std::filesystem;

// Where add writes the units and where list and remove look for them, so all three must ask here.
// A variable set to nothing counts as unset: with XDG_CONFIG_HOME empty and HOME /home/u the
// folder is /home/u/.config/systemd/user.
fs::path unitFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        return fs::path(config) / "systemd/user";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".config/systemd/user";
}

// A user manager is running when its private socket exists in the runtime folder.
bool userSessionRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With an error code to fill, a runtime folder that cannot be looked into does not throw; it
    // counts as no session.
    std::error_code error;
    return runtime && *runtime && fs::exists(fs::path(runtime) / "systemd/private", error);
}

// Runs systemctl --user with the words given, without a shell; true when it exited 0.
bool systemctl(const std::vector<std::string>& words) {
    std::vector<std::string> all{"systemctl", "--user"};
    all.insert(all.end(), words.begin(), words.end());
    // argv holds pointers into the strings of all, so all must be complete before this and stay
    // unchanged until the spawn. The null pointer at the end marks where the words stop.
    std::vector<char*> argv;
    for (std::string& word : all)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks systemctl up in PATH and returns an error number instead of setting
    // errno. With no file actions the child shares this program's output, so its own messages
    // reach the user.
    if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string unitBase(const std::string& name) {
    return "torvane-" + name;
}

struct AddOptions {
    std::string name;
    std::string every;
    std::string command;
    bool crontab = false;
    bool systemd = false;
};

// Checks name, period and command before anything is written, so a refused schedule leaves no
// units behind.
int add(const CLI::App& app, const AddOptions& options) {
    if (auto problem = nameProblem(options.name))
        return usageError(app, *problem + ".");
    if (auto problem = everyProblem(options.every))
        return usageError(app, *problem + ".");
    Schedule schedule{options.name, options.every, {}, {}, {}};
    try {
        schedule.command = splitCommandWords(options.command);
    } catch (const std::invalid_argument& refused) {
        return usageError(app, std::string(refused.what()) + ".");
    }
    if (auto problem = commandProblem(schedule.command))
        return usageError(app, *problem + ".");
    // The link gives the absolute path of the running executable, so the scheduled run does not
    // depend on PATH. An unreadable link throws.
    schedule.program = fs::read_symlink("/proc/self/exe");
    schedule.baseDir = baseDirectory();
    // Unit files and crontabs are read line by line, so a newline in the folder's name would cut
    // its entry in two. The cast matters where char is signed: byte 0xC3 of a UTF-8 name would be
    // -61 there and pass for a control character.
    if (std::any_of(schedule.baseDir.native().begin(), schedule.baseDir.native().end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        std::cerr << "torvane schedule: the base directory's name holds a control character.\n";
        return kExitFailed;
    }

    // --crontab prints the line in any case, --systemd writes the units in any case, and with
    // neither flag the session decides. define makes the two flags exclude each other.
    if (options.crontab || (!options.systemd && !userSessionRuns())) {
        // The note goes to standard error, so that standard output holds the crontab line alone
        // and can be piped on.
        if (!options.crontab)
            std::cerr << "No systemd user session runs here; add this line to your crontab "
                         "(crontab -e):\n";
        std::cout << crontabLine(schedule) << "\n";
        return kExitOk;
    }

    const fs::path folder = unitFolder();
    const fs::path service = folder / (unitBase(schedule.name) + ".service");
    const fs::path timer = folder / (unitBase(schedule.name) + ".timer");
    fs::create_directories(folder);
    writeFileAtomic(service, serviceUnit(schedule));
    writeFileAtomic(timer, timerUnit(schedule));
    std::cout << "Wrote " << shownPath(service) << "\nWrote " << shownPath(timer) << "\n";
    if (!userSessionRuns()) {
        std::cout << "Start it in your next session with: systemctl --user enable --now "
                  << unitBase(schedule.name) << ".timer\n";
        return kExitOk;
    }
    // The reload comes first, as the manager may otherwise not know the new or changed units, and
    // the enable is skipped when it fails. After either failure the two files stay where they are.
    if (!systemctl({"daemon-reload"}) ||
        !systemctl({"enable", "--now", unitBase(schedule.name) + ".timer"})) {
        std::cerr << "torvane schedule: systemctl --user could not start "
                  << unitBase(schedule.name) << ".timer.\n";
        return kExitFailed;
    }
    std::cout << "Started " << unitBase(schedule.name)
              << ".timer; its runs are in journalctl --user -u " << unitBase(schedule.name)
              << ".service\n";
    return kExitOk;
}

int list() {
    std::map<std::string, ScheduleEntry> found;
    std::error_code error;
    // A missing folder only sets the error and yields no entries, so having no schedules prints
    // nothing and exits with 0.
    for (const fs::directory_entry& entry : fs::directory_iterator(unitFolder(), error)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with("torvane-") || !file.ends_with(".service"))
            continue;
        // A unit that cannot be read, or that readServiceUnit does not recognise, is passed over
        // without a message.
        const auto text = readFile(entry.path());
        const auto read = text ? readServiceUnit(*text) : std::nullopt;
        // The prefix "torvane-" and the ending ".service" have 8 characters each:
        // torvane-nightly.service has 23, so the 7 from position 8 on are the name, nightly.
        if (read)
            found[file.substr(8, file.size() - 8 - 8)] = *read;
    }
    for (const auto& [name, entry] : found)
        std::cout << name << "\t" << entry.every << "\t" << entry.command << "\n";
    return kExitOk;
}

// The name check also keeps the paths inside the unit folder, as a valid name holds no slash.
int remove(const CLI::App& app, const std::string& name) {
    if (auto problem = nameProblem(name))
        return usageError(app, *problem + ".");
    const fs::path folder = unitFolder();
    const fs::path service = folder / (unitBase(name) + ".service");
    const fs::path timer = folder / (unitBase(name) + ".timer");
    std::error_code error;
    // One of the two files is enough, so a schedule with only half its units can still be removed.
    if (!fs::exists(service, error) && !fs::exists(timer, error)) {
        std::cerr << "torvane schedule: there is no schedule named '" << name << "'.\n";
        return kExitFailed;
    }
    const bool session = userSessionRuns();
    // The timer is stopped and disabled while its file still exists, since systemctl works from
    // that file. The result is not looked at: the files go even when the disable fails.
    if (session)
        systemctl({"disable", "--now", unitBase(name) + ".timer"});
    fs::remove(timer);
    fs::remove(service);
    if (session)
        systemctl({"daemon-reload"});
    std::cout << "Removed the schedule " << name << ".\n";
    return kExitOk;
}

void define(CLI::App& command) {
    // The parser fills this object after define has returned; the callback's copy of the shared
    // pointer keeps it alive until then.
    auto options = std::make_shared<AddOptions>();
    CLI::App& addCommand = addSubcommand(
        command, {"add", "Runs a headless command every day, week or few hours",
                  "schedule add NAME --every daily|weekly|HOURS --command COMMAND\n"
                  "       [--crontab | --systemd]",
                  "Writes the systemd user units torvane-NAME.service and torvane-NAME.timer in\n"
                  "$XDG_CONFIG_HOME/systemd/user and starts the timer. The service runs COMMAND\n"
                  "(submit ..., rank ... or indexnow submit ...) in the current directory as\n"
                  "the base directory; its output and exit status go to the journal. A run\n"
                  "missed while the machine was off is made up at the next start. HOURS divides\n"
                  "a day (1, 2, 3, 4, 6, 8, 12, 24); runs repeat from midnight. Without a\n"
                  "systemd user session it prints the crontab line instead.",
                  "0  the units were written and started, or the crontab line printed\n"
                  "1  systemctl could not start the timer\n"
                  "2  a wrong command line, name, period or command",
                  "schedule add nightly --every daily --command \"submit --list mine --major\""});
    addCommand.add_option("NAME", options->name, "The schedule's name")->required();
    addCommand.add_option("--every", options->every, "daily, weekly or HOURS")
        ->type_name("PERIOD")
        ->required();
    keptAsTyped(
        addCommand.add_option("--command", options->command, "The headless command, quoted")
            ->type_name("COMMAND")
            ->required());
    auto* cron = addCommand.add_flag("--crontab", options->crontab, "Print the crontab line only");
    addCommand
        .add_flag("--systemd", options->systemd, "Write the units even without a user session")
        ->excludes(cron);
    runs(addCommand, [&addCommand, options] { return add(addCommand, *options); });

    CLI::App& listCommand = addSubcommand(
        command, {"list", "Lists the scheduled runs", "schedule list",
                  "Lists each schedule's name, period and command, one a line, tab-separated.",
                  "0  listed", "schedule list"});
    runs(listCommand, [] { return list(); });

    auto name = std::make_shared<std::string>();
    CLI::App& removeCommand = addSubcommand(
        command, {"remove", "Stops and removes a scheduled run", "schedule remove NAME",
                  "Stops the timer of the schedule NAME and removes its two units.",
                  "0  removed\n1  there is no such schedule\n2  a wrong command line",
                  "schedule remove nightly"});
    removeCommand.add_option("NAME", *name, "The schedule's name")->required();
    runs(removeCommand, [&removeCommand, name] { return remove(removeCommand, *name); });
}

// Built during static initialisation, this object is the file's one link to the program: define
// and all it reaches are local to the file.
const CommandRegistration registration{{
    {"schedule", "Runs headless commands on a schedule",
     "schedule add NAME --every daily|weekly|HOURS --command COMMAND\n"
     "schedule list\nschedule remove NAME",
     "Sets up, lists and removes runs of submit, rank or indexnow submit that the\n"
     "system starts on a schedule (systemd user timers, or a crontab line).",
     "0  done\n1  the schedule could not be set up or found\n2  a wrong command line",
     "schedule add nightly --every daily --command \"submit --list mine --major\""},
    define,
}};

} // namespace

} // namespace torvane::app
