// torvane submit: the whole submission run, headless, in the current directory.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/CommandLine.h"
#include "app/ConsoleRun.h"
#include "app/ProfileOption.h"
#include "batch/BatchLists.h"
#include "batch/SitesToSubmit.h"
#include "engines/EngineNames.h"
#include "engines/EngineSelection.h"
#include "site/ProfileStore.h"
#include "util/AsciiCase.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace torvane::app {

namespace {

// Turns the parsed options of one command line into a submission run. define binds the options to
// a shared SubmitOptions that the parser fills; runSubmit then settles the engine names, the site
// record and the addresses, in that order, and hands them to runSubmission. A step that cannot be
// settled prints a message or leaves that to its helper, and returns an exit code before
// runSubmission is reached.
struct SubmitOptions {
    std::vector<std::string> sites;
    std::vector<std::string> lists;
    std::vector<std::string> engines;
    bool major = false;
    bool all = false;
    bool quiet = false;
    std::optional<std::string> profile;
    bool json = false;
};

bool check(const SubmitOptions& options) {
    // A bool adds as 0 or 1, so the sum counts the ways of choosing that were used, and several
    // --engines count once. With --engines A --major it is 2 and with none of the three it is 0;
    // both are refused.
    const int engineChoices = (options.engines.empty() ? 0 : 1) + options.major + options.all;
    if (engineChoices != 1) {
        std::cerr << "torvane submit: choose the engines with one of --engines, --major or --all\n";
        return false;
    }
    return true;
}

int runSubmit(const CLI::App& command, const SubmitOptions& given) {
    // Works on a copy, as the parsed options are const. check and everything after it see the
    // split names, so --engines A,B and --engines A --engines B come to the same list.
    SubmitOptions options = given;
    options.engines.clear();
    for (const std::string& list : given.engines)
        for (std::string& name : splitNames(list))
            options.engines.push_back(std::move(name));
    if (!check(options)) {
        std::cerr << usageLine(command);
        return kExitUsage;
    }

    // Comes before the first use of the base directory, which the engine check, the profiles and
    // the batch lists all read from.
    if (dataMissing())
        return kExitFailed;
    const std::filesystem::path baseDir = baseDirectory();

    // Every name is checked before the first request: a typo found only after other engines
    // were sent would leave a half-done run to be repeated.
    std::vector<std::string> named;
    if (!options.engines.empty()) {
        const EngineNameCheck checked = checkEngineNames(baseDir, options.engines);
        if (!checked.unknown.empty())
            return usageError(command, unknownEnginesMessage(checked) + "; nothing was sent.");
        // The names go on as checkEngineNames returned them, not as typed. With --major or --all
        // this stays empty and is not used.
        named = checked.engines;
    }

    std::optional<SiteRecord> chosen = siteOfCommand(command, options.profile);
    if (!chosen)
        return kExitUsage;
    SiteRecord site = std::move(*chosen);
    // A run loads the profile the address index names for an address, whichever was named here.
    if (options.profile) {
        // An address without an indexed profile passes, and letter case makes no difference. If
        // the index gives "shop2" for the address of --profile shop, the command stops here.
        // findProfile has to find the name, since its result is dereferenced.
        const ProfileStore store(baseDir);
        const std::string indexed = store.profileforurl(site.url);
        if (!indexed.empty() && !equalsNoCase(indexed, *store.findProfile(*options.profile))) {
            std::cerr << "torvane submit: a run loads the saved site " << indexed << " for "
                      << site.url << " (the last saved with that address), not " << *options.profile
                      << "; nothing was sent.\n";
            return kExitFailed;
        }
    }
    // Filled only when both parts are empty, and before updateUrl so that the call sees it.
    // site.url is read after this, as the default address and as the first current site.
    if (site.url1.empty() && site.url2.empty())
        site.url1 = "http://";
    site.updateUrl();

    SitesToSubmit sites;
    for (const std::string& name : options.lists) {
        // Each list is appended to what is gathered so far and the whole is put back. Lists are
        // taken before the --site addresses, whatever their order on the command line.
        std::vector<std::string> entries = sites.entries();
        for (std::string_view entry : BatchLists(baseDir).load(name))
            entries.emplace_back(entry);
        sites.replace(std::move(entries));
    }
    for (const std::string& address : options.sites)
        sites.add(address);
    // The default stands in only when neither option was given. A --list that turns out empty does
    // not fall back to the current site; it ends in the message below.
    if (options.sites.empty() && options.lists.empty())
        sites.addCurrentSite(site.url);

    // A run without a site would only announce its completion, having sent nothing.
    if (sites.empty()) {
        std::cerr << "torvane submit: no site to submit: "
                  << (options.sites.empty() && options.lists.empty()
                          ? (options.profile ? "the saved site " + *options.profile
                                             : std::string("the current site (sites/last.tvx)")) +
                                " has no address; name sites with --site or --list"
                          : "the sites and lists given hold no address")
                  << ".\n";
        return kExitFailed;
    }

    EngineList engines;
    // check has let exactly one choice through, so when this holds, a false options.all means
    // --major.
    if (options.all || options.major) {
        engines = chooseEngines(baseDir, options.all);
    } else {
        // Sorted before the list is built, so the order typed after --engines does not decide the
        // order of the engines.
        sortListEntries(named);
        engines = makeEngineList(named);
    }

    // The run would pass over an entry without a saved profile that is not the site then
    // current (it would go out with another site's data); a script is told before anything is
    // sent. The current site follows the profiles loaded on the way, as in the run.
    std::vector<std::string> unsaved;
    const ProfileStore store(baseDir);
    std::string current = site.url;
    for (const std::string& entry : sites.entries()) {
        // The order of the entries matters. Say A is the current site without a profile and B has
        // one: A then B passes, but B then A reports A, because loading B has made B's address
        // current. The address comes from the loaded record, not from the entry, and is compared
        // exactly.
        if (const std::string profile = store.profileforurl(entry); !profile.empty())
            current = store.readprofile(profile).record.url;
        else if (entry != current)
            unsaved.push_back(entry);
    }
    if (!unsaved.empty()) {
        std::string names;
        for (const std::string& entry : unsaved)
            names += (names.empty() ? "" : ", ") + entry;
        std::cerr << "torvane submit: no saved profile for " << names
                  << ": it would be sent with another site's data; nothing was sent.\n";
        return kExitFailed;
    }

    return runSubmission(baseDir, site, sites.entries(), engines, options.quiet, options.json);
}

void define(CLI::App& command) {
    // The parser writes into these fields after define has returned. The callback's copy of the
    // pointer keeps them alive until then.
    auto options = std::make_shared<SubmitOptions>();
    // A vector option would otherwise take several values in a row; with extra arguments off, each
    // --site takes one address and has to be repeated for the next. --list and --engines follow
    // the same rule.
    command
        .add_option("--site", options->sites,
                    "Add a site by its full address (repeatable);\n"
                    "default: the current site")
        ->type_name("ADDRESS")
        ->allow_extra_args(false);
    command.add_option("--list", options->lists, "Add the sites of the batch list NAME")
        ->type_name("NAME")
        ->allow_extra_args(false);
    command
        .add_option("--engines", options->engines,
                    "The engines, by name (letter case ignored;\n"
                    "all are checked before anything is sent)")
        ->type_name("NAME,NAME...")
        ->allow_extra_args(false);
    command.add_flag("--major", options->major, "The ten major engines");
    command.add_flag("--all", options->all, "Every engine of the catalogue");
    addProfileOption(command, options->profile);
    command.add_flag("--quiet", options->quiet,
                     "Print only failures, skips and errors: no\n"
                     "progress, no summary");
    command.add_flag("--json", options->json,
                     "Print one JSON document of the outcomes\n"
                     "(README, JSON output) instead of the lines");
    runs(command, [&command, options] { return runSubmit(command, *options); });
}

// Pairs the help texts with define. The exit codes described here are those runSubmit returns, so
// a new way out of it needs its line in this text.
const CommandRegistration registration{{
    {"submit", "Submits sites to engines and prints each outcome",
     "submit [--site ADDRESS]... [--list NAME]... [--profile NAME]\n"
     "       (--engines NAME,NAME... | --major | --all) [--quiet] [--json]",
     "Submits sites to engines, one request per engine, and prints each outcome\n"
     "(with several sites, each line starts with the site's address). On a terminal\n"
     "a progress line shows the site, the engine and the time; a summary line of the\n"
     "counts (and where the reports went) ends the run on standard error.\n"
     "A saved profile for an address is loaded before it is submitted. Without\n"
     "--site or --list it submits the current site, or the saved site --profile\n"
     "names. Honours the stored settings (proxy, automatic reports and mail, sounds).",
     "0  the run completed and every engine took every site\n"
     "1  an engine failed or was skipped (the run goes on to its end), there was\n"
     "   no site to submit, a site other than the current one has no saved\n"
     "   profile (nothing is sent), or the run stopped (the message says why)\n"
     "2  a wrong command line, an engine name that is not in the catalogue, or\n"
     "   no saved profile of the --profile name\n"
     "130  Ctrl-C cancelled it",
     "submit --site https://www.example.com/ --engines IndexNow"},
    define,
}};

} // namespace

} // namespace torvane::app
