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

// Resolves the engine, builds the address of its search, encodes the bytes above ASCII, prints the
// result and, unless told otherwise, opens it. The engine name is checked first, so a mistyped one
// is a usage error before any base directory is laid out or read.
int runCheckSite(const CLI::App& command, const CheckSiteOptions& options) {
    const std::optional<RankEngineId> engine = listingEngineByName(options.engine);
    if (!engine)
        return usageError(command,
                          "no engine named '" + options.engine +
                              "'; the engines are InfoSeek, Yahoo, Alta Vista, AOL NetFind, Lycos, "
                              "Excite, HotBot, WebCrawler (or the Search tab's AOL Net Find, "
                              "Hot Bot, Web Crawler).");

    // Has to come before the hosts are loaded: it lays out a default base directory if that is
    // still pending, and prints its own message when the data is not there.
    if (dataMissing())
        return kExitFailed;
    const SearchHosts hosts = SearchHosts::load(baseDirectory(), SearchHosts::kSearchSection);
    // The terminal's text is UTF-8: its bytes above ASCII go as their %XX, so the browser is
    // handed the text as the Search tab hands it, Unicode in UTF-8, whatever it would guess.
    std::string address;
    for (const char c : listingCheckAddress(hosts, *engine, options.text)) {
        // Unsigned, because a plain char may be negative above 0x7F; the comparison and the shift
        // below would then go wrong and index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            address += c;
        } else {
            // The high four bits give the first digit and the low four the second: "é" arrives as
            // the bytes C3 A9 and leaves as %C3%A9.
            static constexpr char kHex[] = "0123456789ABCDEF";
            address += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    // std::endl flushes, so the address is out before the browser is started.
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
                    "Lycos, Excite, HotBot or WebCrawler, or a\n"
                    "Search tab caption such as Hot Bot\n"
                    "(letter case ignored)")
        ->required();
    // Without keptAsTyped(), convertArguments() would turn the text into Windows-1252 on a UTF-8
    // terminal, and "é" would be encoded as %E9 instead of %C3%A9. ENGINE needs no such exemption.
    keptAsTyped(command
                    .add_option("TEXT", options->text,
                                "A site address or keywords, as given:\n"
                                "only letters beyond ASCII are encoded\n"
                                "(as UTF-8)")
                    ->required());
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
