// torvane import: Import and AutoRun's "Save Selected" and "Submit Selected", headless.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ConsoleRun.h"
#include "batch/BatchFolder.h"
#include "batch/SiteImport.h"
#include "batch/SitesToSubmit.h"
#include "engines/EngineCatalogue.h"
#include "site/ProfileStore.h"
#include "util/Printable.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

// Imports site files into the current site and, on request, submits the saved sites in the same
// command. The options that define binds reach runImport, which checks them, resolves the names,
// imports, prints warnings and stores the last site, then either prints the saved message or hands
// over to runSubmission. Every usage error is returned before the import starts, so a wrong
// command line changes nothing. One record, filled during the import, serves both as the stored
// last site and as the starting site of the run.
struct ImportOptions {
    std::optional<std::string> submit;
    std::vector<std::string> names;
    bool quiet = false;
    bool json = false;
};

int runImport(const CLI::App& command, const ImportOptions& options) {
    const std::optional<std::string>& submit = options.submit;
    // The parser takes any word here, so the two accepted ones are checked by hand; the test for
    // "all" at the end can then treat everything else as major.
    if (submit && *submit != "major" && *submit != "all")
        return usageError(command, "--submit takes major or all.");
    if (options.names.empty())
        return usageError(command, "name the files of the batch folder to import.");
    // --quiet without --submit is let through and changes nothing, since only the run reads it.
    if (options.json && !submit)
        return usageError(command, "--json goes with --submit (it prints the run's outcomes).");

    // Only a submission asks for the data files; a plain import goes on without this test.
    if (submit && dataMissing())
        return kExitFailed;
    const std::filesystem::path baseDir = baseDirectory();
    const BatchFolder folder(baseDir);
    // A bare name is a file of the batch folder; anything else a path from the current
    // directory, read where it lies.
    std::vector<std::filesystem::path> paths;
    // One name outside the batch folder switches the whole import to the order typed. Example:
    // b.ini and a.ini, both in the folder, go through inListOrder, while b.ini and ../c.ini are
    // imported in that order.
    bool allInFolder = true;
    for (const std::string& name : options.names) {
        // The folder is asked first, so a name found both there and in the current directory means
        // the folder's file. Its path is kept as well, because a later name may turn out to be a
        // path.
        if (folder.holds(name)) {
            paths.push_back(baseDir / BatchFolder::kFolder / name);
            continue;
        }
        allInFolder = false;
        // With an error code the test returns false instead of throwing, so a missing file, a
        // directory and an unreadable path all end in the same usage error.
        std::error_code error;
        if (!std::filesystem::is_regular_file(name, error))
            return usageError(command,
                              "'" + name + "' is neither a file nor a file of the batch folder.");
        paths.push_back(std::filesystem::absolute(name));
    }

    // Each call replaces the whole record, so after the import it holds the site shown last.
    SiteRecord shown;
    const auto show = [&shown](const SiteRecord& site) { shown = site; };
    // Names of the batch folder go in the order of the window's file list, as a selection there
    // would; paths in the order given.
    const std::vector<ImportFile> imported =
        allInFolder ? SiteImport(baseDir).savesite(folder.inListOrder(options.names), show)
                    : SiteImport(baseDir).savefiles(paths, show);
    // Warnings go to standard error, apart from the saved message or the JSON document, and change
    // neither the import nor the exit code.
    for (const std::string& warning : importWarnings(imported))
        std::cerr << "torvane import: warning: " << printable(warning) << "\n";
    if (const auto categories = EngineCatalogue::readCategories(baseDir))
        for (const std::string& warning : categoryWarnings(imported, *categories))
            std::cerr << "torvane import: warning: " << printable(warning) << "\n";
    // The last file's site is the current site, as the window's Site Data tab shows it.
    ProfileStore(baseDir).writeLastSite(shown);
    if (!submit) {
        std::cout << SiteImport::kSavedMessage << "\n";
        return kExitOk;
    }

    SitesToSubmit sites;
    for (const std::string& address : addressesToSubmit(imported))
        sites.insert(address);
    // As with torvane submit, a run with no site would only announce its completion.
    if (sites.empty()) {
        // The import above stays done; this failure concerns the submission only.
        std::cerr << "torvane import: no site to submit: no file imported names a PROFILE with "
                     "an address.\n";
        return kExitFailed;
    }
    return runSubmission(baseDir, shown, sites.entries(), chooseEngines(baseDir, *submit == "all"),
                         options.quiet, options.json);
}

// The parser writes into the options after this function has returned, so they live in a shared
// object that the callback's copy of the pointer keeps alive.
void define(CLI::App& command) {
    auto options = std::make_shared<ImportOptions>();
    command
        .add_option("--submit", options->submit,
                    "Then submit the saved sites to the major\n"
                    "engines or to all (major|all); default:\n"
                    "save only")
        ->type_name("major|all");
    command.add_flag("--quiet", options->quiet,
                     "With --submit: print only failures, skips\n"
                     "and errors");
    command.add_flag("--json", options->json,
                     "With --submit: print one JSON document of\n"
                     "the outcomes (README, JSON output)");
    keptAsTyped(command.add_option("FILE", options->names,
                                   "Import files: paths, or names of files of the\n"
                                   "batch folder"));
    runs(command, [&command, options] { return runImport(command, *options); });
}

const CommandRegistration registration({
    {"import", "Imports site files of the batch folder as profiles",
     "import [--submit major|all] FILE...",
     "Imports site files into the current site, saving each that names a PROFILE as\n"
     "that profile, and prints the window's message. A FILE is a path from the\n"
     "current directory, or the name of a file of the batch folder (these go in the\n"
     "order the window lists them); the files are read where they lie. With --submit, the saved "
     "sites are then\n"
     "submitted in one run to the major engines or to all engines, printed as\n"
     "torvane submit prints a run.",
     "0  the files were imported (and the run completed)\n"
     "1  an engine failed or was skipped, there was no site to submit, or the run\n"
     "   stopped\n"
     "2  a wrong command line (a FILE that is no file: nothing is imported)\n"
     "130  Ctrl-C cancelled the run",
     "import --submit major example.ini"},
    define,
});

} // namespace

} // namespace torvane::app
