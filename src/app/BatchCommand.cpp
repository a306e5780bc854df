// torvane batch: the named batch lists of the Submit tab's Save List and Load List.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "batch/BatchLists.h"
#include "batch/SitesToSubmit.h"
#include "site/ProfileStore.h"
#include "util/AsciiCase.h"
#include "util/NearestNames.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

// The window's own refusal of an empty list.
constexpr const char* kNothingToSave = "Before saving a batch list, you must add items.";

// The saved list a name typed on the command line stands for: the name itself when its file is
// there, else the one name of the index that differs from it only in letter case. An unknown name
// is a usage error naming the nearest.
std::optional<std::string> savedList(const CLI::App& command, const std::string& name) {
    const BatchLists lists(baseDirectory());
    // Checked before listFile() builds a path from the name.
    if (const auto problem = BatchLists::nameProblem(name)) {
        usageError(command, *problem);
        return std::nullopt;
    }
    std::error_code ignored;
    const LineList names = lists.names();
    // Either trace of the list is enough: a file the index does not name can still be shown, and
    // an index entry whose file is gone can still be deleted.
    if (std::filesystem::is_regular_file(lists.listFile(name), ignored) ||
        std::find(names.begin(), names.end(), name) != names.end())
        return name;
    // These views point into names, which has to outlive them; the match is copied into a string
    // before it is returned.
    std::vector<std::string_view> folded;
    for (const std::string_view entry : names)
        if (equalsNoCase(entry, name))
            folded.push_back(entry);
    // Only a single match is taken. With "Weekly" and "WEEKLY" both in the index, typing "weekly"
    // picks neither and ends in the usage error below, as does a lone match whose file is missing.
    if (folded.size() == 1 &&
        std::filesystem::is_regular_file(lists.listFile(std::string(folded.front())), ignored))
        return std::string(folded.front());
    const std::string hint = nearestHint(
        nearestNames(name, std::vector<std::string_view>(names.begin(), names.end()), 3));
    usageError(command,
               "no batch list named '" + name + "'" + hint + "; torvane batch list lists them.");
    return std::nullopt;
}

int listCommand() {
    const LineList names = BatchLists(baseDirectory()).names();
    // The note goes to standard error, so a script reading standard output gets no lines at all
    // for an empty index, and the exit code still says success.
    if (names.empty())
        std::cerr << "No batch lists; torvane batch save NAME URL... saves one.\n";
    for (const std::string_view name : names)
        std::cout << name << "\n";
    return kExitOk;
}

int showCommand(const CLI::App& command, const std::string& given) {
    const std::optional<std::string> name = savedList(command, given);
    // savedList() has already printed the reason, so only the exit code is left to give.
    if (!name)
        return kExitUsage;
    try {
        // Loads by the resolved name, not the typed one, since the two may differ in letter case.
        for (const std::string_view entry : BatchLists(baseDirectory()).load(*name))
            std::cout << entry << "\n";
    } catch (const BatchListError& error) {
        std::cerr << error.what() << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

int saveCommand(const CLI::App& command, const std::string& name,
                const std::vector<std::string>& addresses) {
    // A required NAME can still be given as an empty string (""), which gets its own message here.
    if (name.empty())
        return usageError(command, "a batch list needs a name.");
    if (const auto problem = BatchLists::nameProblem(name))
        return usageError(command, *problem);
    // The list as the Submit tab holds it: sorted, each address once.
    SitesToSubmit sites;
    for (const std::string& address : addresses)
        sites.add(address);
    // The command line demands at least one URL, so this is reached only when add() kept none of
    // the addresses given.
    if (sites.empty())
        return usageError(command, kNothingToSave);
    // The base directory is first asked for here, after every refusal above, so a wrong command
    // line does not cause a folder to be laid out.
    const std::filesystem::path baseDir = baseDirectory();
    BatchLists(baseDir).save(name, sites.entries());
    // Counts what was kept, not what was typed: the same address given twice is reported as "1
    // site".
    std::cout << "Saved " << name << ": " << sites.size()
              << (sites.size() == 1 ? " site" : " sites") << "\n";
    // Said now rather than when the list is submitted: a run refuses such an address.
    const ProfileStore store(baseDir);
    // The list is already saved at this point. An address without a profile only adds a line on
    // standard error; it neither leaves the list nor changes the exit code.
    for (const std::string& address : sites.entries())
        if (store.profileforurl(address).empty())
            std::cerr << "torvane batch: no saved profile for " << address
                      << ": torvane submit --list " << name
                      << " sends it only while it is the current site.\n";
    return kExitOk;
}

int deleteCommand(const CLI::App& command, const std::string& given) {
    const std::optional<std::string> name = savedList(command, given);
    if (!name)
        return kExitUsage;
    // Takes the resolved name, so "delete WEEKLY" removes a list saved as "weekly" when that is
    // the only match, and the message below prints the name as saved.
    BatchLists(baseDirectory()).remove(*name);
    std::cout << "Deleted " << *name << "\n";
    return kExitOk;
}

// Builds the subcommands and ties each to its function. CLI11 writes parsed values into the
// variables bound by add_option(), and the actions run after this function has returned, so those
// variables live in shared pointers that the lambdas copy. Capturing a local by reference instead
// would leave both the parser and the action with a dangling reference. The subcommands themselves
// are captured by reference because their parent owns them.
void define(CLI::App& batch) {
    CLI::App& list = addSubcommand(
        batch, {"list", "Lists the saved batch lists", "batch list",
                "Lists the names of the saved batch lists (sites/tvxbatch.tvx), one a line, in\n"
                "the order they were first saved.",
                "0  listed (none saved: a note on standard error)\n2  a wrong command line",
                "batch list"});
    runs(list, [] { return listCommand(); });

    CLI::App& show = addSubcommand(
        batch, {"show", "Prints the sites of a batch list", "batch show NAME",
                "Prints the sites of the batch list NAME (sites/NAME.tvb), one a line, in the\n"
                "list's order. A name differing from a saved one only in letter case finds it.",
                "0  printed\n1  the list file cannot be read\n"
                "2  a wrong command line, or no batch list of that name",
                "batch show weekly"});
    auto showName = std::make_shared<std::string>();
    show.add_option("NAME", *showName, "The batch list")->required();
    runs(show, [&show, showName] { return showCommand(show, *showName); });

    CLI::App& save = addSubcommand(
        batch, {"save", "Saves sites as a batch list", "batch save NAME URL...",
                "Saves the sites' full addresses as the batch list NAME, as the Submit tab's Save\n"
                "List does: sorted without regard to letter case, each address once; a list of\n"
                "that name is replaced. torvane submit --list NAME submits it. An address\n"
                "without a saved profile is named on standard error: a run refuses it unless it\n"
                "is the current site.",
                "0  saved\n1  the files cannot be written\n"
                "2  a wrong command line, or a name that cannot be a file name",
                "batch save weekly https://www.example.com/ http://shop.example/"});
    // NAME and URL share one allocation, so a single captured pointer keeps both alive until the
    // action runs.
    struct SaveOptions {
        std::string name;
        std::vector<std::string> addresses;
    };
    auto saveOptions = std::make_shared<SaveOptions>();
    save.add_option("NAME", saveOptions->name, "The batch list's name")->required();
    save.add_option("URL", saveOptions->addresses, "The sites' full addresses")->required();
    runs(save, [&save, saveOptions] {
        return saveCommand(save, saveOptions->name, saveOptions->addresses);
    });

    CLI::App& remove = addSubcommand(
        batch, {"delete", "Deletes a batch list", "batch delete NAME",
                "Deletes the batch list NAME: its name leaves sites/tvxbatch.tvx, then its file\n"
                "sites/NAME.tvb goes. The saved sites stay.",
                "0  deleted\n1  the files cannot be written\n"
                "2  a wrong command line, or no batch list of that name",
                "batch delete weekly"});
    auto removeName = std::make_shared<std::string>();
    remove.add_option("NAME", *removeName, "The batch list")->required();
    runs(remove, [&remove, removeName] { return deleteCommand(remove, *removeName); });

    // Runs when batch is typed without a subcommand: it does no work of its own and answers with a
    // usage error.
    runs(batch, [&batch] { return usageError(batch, "say list, show, save or delete."); });
}

// Constructed during static initialization, which puts the command into commands() before main()
// starts. Only the help text and the address of define() are stored then; no parser is touched
// until define() is called with one.
const CommandRegistration registration{{
    {"batch", "Batch lists of sites: list, show, save, delete",
     "batch list\n"
     "batch show NAME\n"
     "batch save NAME URL...\n"
     "batch delete NAME",
     "The named batch lists of sites to submit, kept as the Submit tab's Save List and\n"
     "Load List keep them (sites/tvxbatch.tvx and sites/NAME.tvb); torvane submit\n"
     "--list NAME submits one. torvane help batch SUBCOMMAND tells more of each.",
     "0  done\n1  failed (see each subcommand)\n2  a wrong command line, or no batch list of\n"
     "   that name",
     "batch save weekly https://www.example.com/"},
    define,
}};

} // namespace

} // namespace torvane::app
