// The command line of `torvane`: every command parsed by CLI11, with one help layout for all.

#include "app/CommandLine.h"

#include "app/BaseDirectory.h"
#include "app/TerminalOutput.h"
#include "net/CurlWait.h"
#include "settings/SettingsStore.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

namespace torvane::app {

namespace {

constexpr int kCommandColumn = 14; // "  check-site  " in the list of commands

// The help of a command: usage, what it does, its options with meaning and default, its
// subcommands, its exit codes and an example.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(30); }

    std::string make_help(const CLI::App* app, std::string,
                          CLI::AppFormatMode mode) const override {
        std::ostringstream out;
        const CommandHelp* help = helpOf(*app);
        out << usageLine(*app) << "\n";
        if (help && !help->description.empty())
            out << help->description << "\n";
        else
            out << app->get_description() << "\n";
        out << make_positionals(app) << make_groups(app, mode) << make_subcommands(app, mode);
        if (help && !help->exitCodes.empty())
            out << "\nExit status:\n" << indented(help->exitCodes);
        if (help && !help->example.empty())
            out << "\nExample:\n  torvane " << help->example << "\n";
        return out.str();
    }

    std::string make_subcommand(const CLI::App* sub) const override {
        std::ostringstream out;
        CLI::detail::format_help(out, sub->get_name(), sub->get_description(), kCommandColumn);
        return out.str();
    }

    // An option that takes one value each time it is given is shown with that value alone.
    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string out = CLI::Formatter::make_option_opts(opt);
        if (!opt->get_allow_extra_args())
            if (const size_t dots = out.find(" ..."); dots != std::string::npos)
                out.erase(dots, 4);
        return out;
    }

private:
    static std::string indented(const std::string& lines) {
        std::string out;
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            out += "  " + line + "\n";
        return out;
    }
};

// The help of this command itself (App::help would show that of a subcommand parsed).
std::string helpText(const CLI::App& app) {
    return app.get_formatter()->make_help(&app, "", CLI::AppFormatMode::Normal);
}

// The command the user gave: the deepest subcommand parsed.
CLI::App* chosenCommand(CLI::App& root) {
    CLI::App* at = &root;
    while (!at->get_subcommands().empty())
        at = at->get_subcommands().front();
    return at;
}

// `torvane help [COMMAND [SUBCOMMAND]]`: the help of the command named.
int printHelpOf(CLI::App& root, CLI::App& helpCommand, const std::vector<std::string>& words) {
    CLI::App* at = &root;
    for (const std::string& word : words) {
        CLI::App* next = nullptr;
        for (CLI::App* sub : at->get_subcommands({}))
            if (sub->get_name() == word && sub != &helpCommand)
                next = sub;
        if (!next)
            return usageError(helpCommand, "there is no command '" + word + "'.");
        at = next;
    }
    std::cout << helpText(*at);
    return kExitOk;
}

} // namespace

int runCommandLine(int argc, char** argv, const OpenWindow& openWindow) {
    CLI::App root("Torvane " TORVANE_VERSION
                  " - submits web sites to search engines and directories.",
                  "torvane");
    root.formatter(std::make_shared<HelpFormatter>());
    root.set_version_flag("--version", "Torvane " TORVANE_VERSION, "Print the version and exit");
    root.set_help_flag("-h,--help", "Print this help and exit");
    root.require_subcommand(0, 1);
    // --base-dir may come before the command or among its options.
    root.fallthrough();
    std::optional<std::string> baseDirOption;
    auto* baseDirArgument = root.add_option("--base-dir", baseDirOption,
                                            "The base directory; default: $TORVANE_BASE_DIR,\n"
                                            "else $XDG_DATA_HOME/torvane (~/.local/share/\n"
                                            "torvane), laid out on first use")
                                ->type_name("DIR");
    keptAsTyped(baseDirArgument);
    describe(root,
             {"", "",
              "[--base-dir DIR] COMMAND [OPTIONS] [ARGS]\n--help | --version\n[--base-dir DIR]     "
              "(the window)",
              "Torvane " TORVANE_VERSION " - submits web sites to search engines and directories.\n"
              "Without arguments it opens the window; with a command it works headless.\n"
              "torvane help COMMAND (or torvane COMMAND --help) tells more of a command.",
              "", ""});

    auto sorted = commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return a.help.name < b.help.name; });
    for (const Command& command : sorted) {
        CLI::App& sub = addSubcommand(root, command.help);
        command.define(sub);
    }

    std::vector<std::string> helpWords;
    CLI::App& helpCommand =
        addSubcommand(root, {"help", "Shows the help of a command", "help [COMMAND [SUBCOMMAND]]",
                             "Shows the help of a command, as COMMAND --help does.",
                             "0  the help was shown\n2  there is no such command", "help submit"});
    helpCommand.add_option("COMMAND", helpWords, "The command (and subcommand) to describe");
    runs(helpCommand, [&] { return printHelpOf(root, helpCommand, helpWords); });
    // Text typed is the program's windows-1252 from here on (a path stays as typed).
    convertArguments(root, terminalIsUtf8());

    // A word that names no command is said so plainly, before CLI11 calls it an extra argument.
    const auto named = [&root](const std::string& word) {
        for (const CLI::App* sub : root.get_subcommands({}))
            if (sub->get_name() == word)
                return true;
        return false;
    };
    if (argc > 1 && argv[1][0] != '-' && !named(argv[1])) {
        const Utf8Passage asTyped;
        std::cerr << "torvane: unknown command '" << argv[1] << "'; see torvane --help.\n";
        return kExitUsage;
    }

    try {
        root.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << helpText(*chosenCommand(root));
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << helpText(*chosenCommand(root));
        return kExitOk;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        // CLI11 quotes arguments as typed.
        const Utf8Passage asTyped;
        return usageError(*chosenCommand(root), error.what());
    }

    CLI::App* chosen = chosenCommand(root);
    const Action* action = actionOf(*chosen);
    if (!action && chosen != &root)
        return usageError(*chosen, "name one of its subcommands.");
    try {
        const bool byDefault = isDefaultBaseDirectory(baseDirOption);
        setBaseDirectory(chooseBaseDirectory(baseDirOption), byDefault);
        // A base directory named by the user is theirs to make: a typo must not start an empty
        // one.
        if (std::error_code error;
            !byDefault && !std::filesystem::is_directory(baseDirectory(), error)) {
            std::cerr << "torvane: cannot work in " << shownPath(baseDirectory())
                      << ": no such folder.\n";
            return kExitFailed;
        }
        if (!action)
            return openWindow(baseDirectory());
        setTransferLimits(transferLimitsFor(SettingsStore().load()));
        return (*action)();
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return kExitFailed;
    }
}

} // namespace torvane::app
