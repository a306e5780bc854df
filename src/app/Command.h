#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace torvane::app {

// What a command does once its command line is parsed; returns the exit code.
using Action = std::function<int()>;

// The text of one command's help: `torvane COMMAND --help` and `torvane help COMMAND` print the
// usage line, the options (each with its meaning and default), then these.
struct CommandHelp {
    std::string name;
    std::string summary;     // one line in `torvane --help`: at most 60 columns
    std::string usage;       // after "Usage: torvane ", e.g. "request ENGINE [--profile NAME]"
    std::string description; // what it does, lines of at most 78 columns
    std::string exitCodes;   // "0 ...\n1 ...\n2 ..."
    std::string example;     // one command line, without "torvane "
};

// One headless command of `torvane`. Each lives in its own file and registers itself with a
// static `CommandRegistration`; `define` adds the command's options and subcommands to the
// CLI11 app made for it and says what runs through `runs`. A new option touches only that file.
struct Command {
    CommandHelp help;
    std::function<void(CLI::App&)> define;
};

std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// A subcommand of `parent` (indexnow key, site list, ...) with its help text.
CLI::App& addSubcommand(CLI::App& parent, const CommandHelp& help);

// Makes `action` what runs when `app` is the command given.
void runs(CLI::App& app, Action action);

// "torvane COMMAND: TEXT" and the usage line on standard error; returns kExitUsage.
int usageError(const CLI::App& app, const std::string& text);

// Every value on the command line is converted from the terminal's UTF-8 to windows-1252, the
// program's text, as it is parsed (see convertArguments), except those of an option marked here:
// a path of a file or folder (the file system's own bytes), text passed on in UTF-8 (IndexNow's
// addresses, the search text of check-site), a command line kept to be run later. Returns
// `option`.
CLI::Option* keptAsTyped(CLI::Option* option);

// Adds the conversion to every option and positional of `app` and its subcommands that takes a
// value and is not kept as typed. A character windows-1252 cannot hold is a wrong command line
// naming it (U+XXXX). On a terminal that is not UTF-8 (terminalIsUtf8) values pass unchanged.
void convertArguments(CLI::App& app, bool terminalIsUtf8);

// The names of an --engines NAME,NAME... argument, empty ones dropped.
std::vector<std::string> splitNames(const std::string& text);

// Exit codes shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

} // namespace torvane::app
