// torvane check-site: the listing check, opening an engine's own search in the browser.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "ranking/RankQueries.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace torvane::app {

namespace {

struct CheckSiteOptions {
    std::string engine;
    std::string text;
    bool printOnly = false;
};

int runCheckSite(const CLI::App& command, const CheckSiteOptions& options) {
    const std::optional<RankEngineId> engine = rankEngineByName(options.engine);
    if (!engine)
        return usageError(command,
                          "no engine named '" + options.engine +
                              "'; the engines are InfoSeek, Yahoo, Alta Vista, AOL NetFind, Lycos, "
                              "Excite, HotBot, WebCrawler.");

    if (dataMissing())
        return kExitFailed;
    const SearchHosts hosts = SearchHosts::load(baseDirectory(), SearchHosts::kSearchSection);
    const std::string address = listingCheckAddress(hosts, *engine, options.text);
    std::cout << address << std::endl;
    if (!options.printOnly) {
        ConsoleHost host;
        host.openBrowser(address);
    }
    return kExitOk;
}

void define(CLI::App& command) {
    auto options = std::make_shared<CheckSiteOptions>();
    command
        .add_option("ENGINE", options->engine,
                    "InfoSeek, Yahoo, Alta Vista, AOL NetFind,\n"
                    "Lycos, Excite, HotBot or WebCrawler\n"
                    "(letter case ignored)")
        ->required();
    command
        .add_option("TEXT", options->text,
                    "A site address or keywords, exactly as\n"
                    "given: nothing is replaced or encoded")
        ->required();
    command.add_flag("--print-only", options->printOnly,
                     "Only print the address; do not open the browser");
    runs(command, [&command, options] { return runCheckSite(command, *options); });
}

const CommandRegistration registration{{
    {"check-site", "Opens an engine's own search for a site or keywords",
     "check-site ENGINE TEXT [--print-only]",
     "Prints the address of ENGINE's own search for TEXT and opens it in the browser\n"
     "through xdg-open. The search hosts come from data/hosts.tvx [Search].",
     "0  the address was printed (and opened)\n"
     "1  the browser could not be started (\"Couldn't launch default browser\")\n"
     "2  a wrong command line",
     "check-site Lycos www.example.com"},
    define,
}};

} // namespace

} // namespace torvane::app
