// torvane completion bash|zsh: the shell completion scripts, made from the commands' own
// definitions, so that a new option completes without anyone editing a script.

#include "app/Command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <memory>

namespace torvane::app {

namespace {

// The words that may follow each command path: "torvane", "torvane indexnow", ... (bash takes
// no empty key).
void collect(const CLI::App& app, const std::string& path,
             std::map<std::string, std::string>& words) {
    // References into a std::map stay valid while other keys are inserted, so this one survives
    // the recursion below. The entry is made even when nothing can follow the path, because the
    // scripts know a command by its key.
    std::string& here = words[path];
    for (const CLI::App* sub : app.get_subcommands({})) {
        // In CLI11 an empty name marks an option group and an empty group a hidden command; both
        // are left out with what lies under them.
        if (sub->get_name().empty() || sub->get_group().empty())
            continue;
        here += (here.empty() ? "" : " ") + sub->get_name();
        collect(*sub, path + " " + sub->get_name(), words);
    }
    // CLI11 gives long names without their dashes. Short names and positionals add nothing:
    // -h,--help yields just --help.
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames())
            here += (here.empty() ? "--" : " --") + name;
}

void printBash(const std::map<std::string, std::string>& words) {
    // -g keeps the array global when a function sources the script, as bash-completion's loader
    // does.
    std::cout << "# bash completion for torvane (made by: torvane completion bash)\n"
                 "declare -gA _torvane_words=(\n";
    for (const auto& [path, list] : words)
        std::cout << "    [\"" << path << "\"]=\"" << list << "\"\n";
    // The loop moves to a longer path when that path is a key. In "torvane --base-dir DIR
    // completion", "torvane DIR" is no key, so at stays "torvane" until the command word comes.
    std::cout << ")\n"
                 "_torvane() {\n"
                 "    local cur=${COMP_WORDS[COMP_CWORD]} at=torvane next i\n"
                 "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                 "        next=\"$at ${COMP_WORDS[i]}\"\n"
                 "        [[ ${COMP_WORDS[i]} != -* && -n ${_torvane_words[$next]+x} ]] && "
                 "at=$next\n"
                 "    done\n"
                 "    COMPREPLY=($(compgen -W \"${_torvane_words[$at]}\" -- \"$cur\"))\n"
                 "    [[ $cur != -* ]] && COMPREPLY+=($(compgen -f -- \"$cur\"))\n"
                 "}\n"
                 "complete -o filenames -F _torvane torvane\n";
}

void printZsh(const std::map<std::string, std::string>& words) {
    std::cout << "#compdef torvane\n"
                 "# zsh completion for torvane (made by: torvane completion zsh)\n"
                 "local -A torvane_words\n"
                 "torvane_words=(\n";
    for (const auto& [path, list] : words)
        std::cout << "    '" << path << "' '" << list << "'\n";
    // words[1] is torvane itself, so the walk starts at 2 and stops before the word being typed.
    // zsh does not split an unquoted value, hence the = in ${=...}.
    std::cout << ")\n"
                 "local at=torvane next w\n"
                 "for w in ${words[2,CURRENT-1]}; do\n"
                 "    next=\"$at $w\"\n"
                 "    [[ $w != -* && -n ${torvane_words[$next]+x} ]] && at=$next\n"
                 "done\n"
                 "local -a candidates\n"
                 "candidates=(${=torvane_words[$at]})\n"
                 "compadd -a candidates\n"
                 "[[ $PREFIX != -* ]] && _files\n"
                 "return 0\n";
}

void define(CLI::App& command) {
    // Parsing fills the string after this function has returned, so the action shares ownership of
    // it.
    auto shell = std::make_shared<std::string>();
    command.add_option("SHELL", *shell, "bash or zsh")->required();
    runs(command, [&command, shell] {
        if (*shell != "bash" && *shell != "zsh")
            return usageError(command, "completion is made for bash or zsh.");
        // The walk waits until the action runs: by then runCommandLine has added the other
        // commands too, help included.
        const CLI::App* root = &command;
        while (root->get_parent())
            root = root->get_parent();
        std::map<std::string, std::string> words;
        collect(*root, "torvane", words);
        if (*shell == "bash")
            printBash(words);
        else
            printZsh(words);
        return kExitOk;
    });
}

const CommandRegistration registration{{
    {"completion", "Prints the shell completion script for bash or zsh", "completion bash|zsh",
     "Prints the completion script of the shell: the commands, subcommands and\n"
     "options of torvane, and file names for arguments. cmake --install installs\n"
     "both where the shells look for them; to try one at once:\n"
     "  source <(torvane completion bash)",
     "0  the script was printed\n2  a wrong command line, or another shell",
     "completion bash > ~/.local/share/bash-completion/completions/torvane"},
    define,
}};

} // namespace

} // namespace torvane::app
