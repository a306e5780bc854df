/*
 * Holds what the parser does not know about each command: its help text, the action to run, and
 * which options keep their bytes as typed. Commands enter commands() through static
 * CommandRegistration objects, and their define functions then fill the side tables, which are
 * keyed by the addresses of the parser's own objects. Those objects therefore have to stay alive
 * and in place as long as the tables are used. The usage lines and usage errors are built from the
 * same tables.
 */
#include "app/Command.h"

#include "app/CommandLine.h"

#include "util/CodePage.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <set>

namespace torvane::app {

namespace {

struct Entry {
    CommandHelp help;
    Action action;
};

std::map<const CLI::App*, Entry>& entries() {
    static std::map<const CLI::App*, Entry> all;
    return all;
}

// The full name of a command as typed: "indexnow submit".
std::string pathOf(const CLI::App& app) {
    std::string path;
    // Stops below the root, which has no parent, so the program's own name is not part of the
    // path; for the root itself the result is empty.
    for (const CLI::App* at = &app; at && at->get_parent(); at = at->get_parent())
        path = at->get_name() + (path.empty() ? "" : " " + path);
    return path;
}

std::set<const CLI::Option*>& keptOptions() {
    static std::set<const CLI::Option*> all;
    return all;
}

} // namespace

CLI::Option* keptAsTyped(CLI::Option* option) {
    keptOptions().insert(option);
    return option;
}

// Goes through the options that exist at the time of the call, so it has to run after the commands
// are defined and their keptAsTyped() marks are set.
void convertArguments(CLI::App& app, bool terminalIsUtf8) {
    for (CLI::Option* option : app.get_options()) {
        // Flags take no value; help and version are flags too.
        if (option->get_type_size_max() == 0 || keptOptions().count(option) || !terminalIsUtf8)
            continue;
        option->transform(CLI::Validator(
            [](std::string& value) {
                try {
                    value = windows1252FromUtf8(value);
                    // For CLI11 an empty string means the value is accepted; other text rejects it
                    // and becomes the error message.
                    return std::string();
                } catch (const NotInWindows1252& notIn) {
                    return std::string(notIn.what());
                }
            },
            ""));
    }
    for (CLI::App* sub : app.get_subcommands({}))
        convertArguments(*sub, terminalIsUtf8);
}

std::vector<Command>& commands() {
    // A local static is built on first use, so registrations in other source files can add to it
    // during static initialization, whatever order they run in.
    static std::vector<Command> all;
    return all;
}

CommandRegistration::CommandRegistration(Command command) {
    commands().push_back(std::move(command));
}

CLI::App& addSubcommand(CLI::App& parent, const CommandHelp& help) {
    CLI::App* sub = parent.add_subcommand(help.name, help.summary);
    sub->group("Commands");
    entries()[sub].help = help;
    return *sub;
}

void describe(const CLI::App& app, const CommandHelp& help) {
    entries()[&app].help = help;
}

void runs(CLI::App& app, Action action) {
    entries()[&app].action = std::move(action);
}

const CommandHelp* helpOf(const CLI::App& app) {
    const auto found = entries().find(&app);
    return found == entries().end() ? nullptr : &found->second.help;
}

const Action* actionOf(const CLI::App& app) {
    const auto found = entries().find(&app);
    // Null both for an unknown command and for one that has help but was never given an action.
    return found == entries().end() || !found->second.action ? nullptr : &found->second.action;
}

std::string usageLine(const CLI::App& app) {
    const CommandHelp* help = helpOf(app);
    const std::string usage = help ? help->usage : pathOf(app) + " [OPTIONS]";
    // Each further form of the command goes on a line of its own under the first; a line that
    // starts with a space goes on with the form above it.
    std::string out = "Usage: torvane ";
    size_t start = 0;
    for (bool first = true; start <= usage.size(); first = false) {
        size_t end = usage.find('\n', start);
        if (end == std::string::npos)
            end = usage.size();
        std::string_view line(usage.data() + start, end - start);
        if (!first && line.starts_with(' ')) {
            line.remove_prefix(line.find_first_not_of(' ') == std::string_view::npos
                                   ? line.size()
                                   : line.find_first_not_of(' '));
            // Fifteen spaces, the width of "Usage: torvane ", so the continued text lines up under
            // the first form.
            out += "               ";
        } else if (!first) {
            out += "       torvane ";
        }
        out += std::string(line) + "\n";
        start = end + 1;
    }
    return out;
}

int usageError(const CLI::App& app, const std::string& text) {
    // Named by the command typed first: "torvane indexnow: ..." for each of its subcommands.
    const CLI::App* command = &app;
    // Climbs until the parent is the root. The usage below still comes from app itself, so the
    // subcommand's own forms are shown.
    while (command->get_parent() && command->get_parent()->get_parent())
        command = command->get_parent();
    std::cerr << "torvane" << (command->get_parent() ? " " + command->get_name() : "") << ": "
              << text << "\n"
              << usageLine(app);
    return kExitUsage;
}

std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        // Empty pieces are dropped: "a,,b," gives "a" and "b". Spaces around a name are kept.
        if (comma > start)
            names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

} // namespace torvane::app
