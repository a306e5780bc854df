// torvane submit: the whole submission run, headless, in the current directory.

#include "app/Command.h"
#include "app/ConsoleRun.h"
#include "batch/BatchLists.h"
#include "batch/SitesToSubmit.h"
#include "engines/EngineSelection.h"
#include "site/ProfileStore.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace torvane::app {

namespace {

struct SubmitOptions {
    std::vector<std::string> sites;
    std::vector<std::string> lists;
    std::vector<std::string> engines;
    bool major = false;
    bool all = false;
};

bool parse(const std::vector<std::string>& args, SubmitOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--site" && hasValue)
            options.sites.push_back(args[++i]);
        else if (arg == "--list" && hasValue)
            options.lists.push_back(args[++i]);
        else if (arg == "--engines" && hasValue)
            for (std::string& name : splitNames(args[++i]))
                options.engines.push_back(std::move(name));
        else if (arg == "--major")
            options.major = true;
        else if (arg == "--all")
            options.all = true;
        else {
            std::cerr << "torvane submit: unexpected argument '" << arg << "'\n";
            return false;
        }
    }
    const int engineChoices = (options.engines.empty() ? 0 : 1) + options.major + options.all;
    if (engineChoices != 1) {
        std::cerr << "torvane submit: choose the engines with one of --engines, --major or --all\n";
        return false;
    }
    return true;
}

int runSubmit(const std::vector<std::string>& args) {
    SubmitOptions options;
    if (!parse(args, options))
        return kExitUsage;

    const std::filesystem::path baseDir = std::filesystem::current_path();
    SiteRecord site = ProfileStore(baseDir).readLastSite();
    if (site.url1.empty() && site.url2.empty())
        site.url1 = "http://";
    site.updateUrl();

    SitesToSubmit sites;
    for (const std::string& name : options.lists) {
        std::vector<std::string> entries = sites.entries();
        for (std::string_view entry : BatchLists(baseDir).load(name))
            entries.emplace_back(entry);
        sites.replace(std::move(entries));
    }
    for (const std::string& address : options.sites)
        sites.add(address);
    if (options.sites.empty() && options.lists.empty())
        sites.addCurrentSite(site.url);

    // A run without a site would only announce its completion, having sent nothing.
    if (sites.empty()) {
        std::cerr << "torvane submit: no site to submit: "
                  << (options.sites.empty() && options.lists.empty()
                          ? "the current site (sites/last.tvx) has no address; name sites "
                            "with --site or --list"
                          : "the sites and lists given hold no address")
                  << ".\n";
        return kExitFailed;
    }

    EngineList engines;
    if (options.all || options.major) {
        engines = chooseEngines(baseDir, options.all);
    } else {
        std::vector<std::string> named;
        for (const std::string& name : options.engines)
            if (std::find(named.begin(), named.end(), name) == named.end())
                named.push_back(name);
        sortListEntries(named);
        engines = makeEngineList(named);
    }

    return runSubmission(baseDir, site, sites.entries(), engines);
}

const CommandRegistration registration{{
    "submit",
    "submit [--site ADDRESS]... [--list NAME] (--engines NAME,NAME... | --major | --all)",
    "Submits sites to engines, one request per engine, and prints each outcome.\n"
    "Sites: each --site adds an address; --list loads the batch list sites/NAME.tvb;\n"
    "with neither, the current site (the last-site file). A saved profile for an\n"
    "address is loaded before it is submitted. Engines: the names given, the ten\n"
    "major engines, or the whole catalogue. Honours the stored settings (proxy,\n"
    "automatic reports and mail, sounds). Exit 0 when the run completed, 1 when it\n"
    "stopped, 2 for a usage error, 130 when Ctrl-C cancelled it.",
    runSubmit,
}};

} // namespace

} // namespace torvane::app
