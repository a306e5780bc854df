// torvane import: Import and AutoRun's "Save Selected" and "Submit Selected", headless.

#include "app/Command.h"
#include "app/ConsoleRun.h"
#include "batch/BatchFolder.h"
#include "batch/SiteImport.h"
#include "batch/SitesToSubmit.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

constexpr const char* kUsage = "import [--submit major|all] FILE...";

int usageError(const std::string& text) {
    std::cerr << "torvane import: " << text << "\nUsage: torvane " << kUsage << "\n";
    return kExitUsage;
}

int runImport(const std::vector<std::string>& args) {
    std::optional<std::string> submit;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--submit" && i + 1 < args.size() && !submit)
            submit = args[++i];
        else if (args[i].starts_with("--"))
            return usageError("unexpected argument '" + args[i] + "'.");
        else
            names.push_back(args[i]);
    }
    if (submit && *submit != "major" && *submit != "all")
        return usageError("--submit takes major or all.");
    if (names.empty())
        return usageError("name the files of the batch folder to import.");

    const std::filesystem::path baseDir = std::filesystem::current_path();
    const BatchFolder folder(baseDir);
    for (const std::string& name : names)
        if (!folder.holds(name))
            return usageError("'" + name + "' is not a file of the batch folder.");

    // The files go in the order of the window's file list, as a selection there would.
    SiteRecord shown;
    const std::vector<ImportFile> imported = SiteImport(baseDir).savesite(
        folder.inListOrder(names), [&shown](const SiteRecord& site) { shown = site; });
    if (!submit) {
        std::cout << SiteImport::kSavedMessage << "\n";
        return kExitOk;
    }

    SitesToSubmit sites;
    for (const std::string& address : addressesToSubmit(imported))
        sites.insert(address);
    return runSubmission(baseDir, shown, sites.entries(), chooseEngines(baseDir, *submit == "all"));
}

const CommandRegistration registration({
    "import",
    kUsage,
    "Imports the named files of the batch folder (in the order the window lists\n"
    "them) into the current site, saving each that names a PROFILE as that profile,\n"
    "and prints the window's message. With --submit, the saved sites are then\n"
    "submitted in one run to the major engines or to all engines, printed as\n"
    "torvane submit prints a run, with its exit codes: 0 when the run completed, 1\n"
    "when it stopped, 2 for a usage error, 130 when Ctrl-C cancelled it.",
    runImport,
});

} // namespace

} // namespace torvane::app
