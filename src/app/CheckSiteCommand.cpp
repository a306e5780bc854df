// torvane check-site: the listing check, opening an engine's own search in the browser.

#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "ranking/RankQueries.h"

#include <filesystem>
#include <iostream>
#include <optional>

namespace torvane::app {

namespace {

constexpr const char* kUsage = "check-site ENGINE TEXT [--print-only]";

int usageError(const std::string& text) {
    std::cerr << "torvane check-site: " << text << "\nUsage: torvane " << kUsage << "\n";
    return kExitUsage;
}

int runCheckSite(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    bool printOnly = false;
    for (const std::string& arg : args) {
        if (arg == "--print-only")
            printOnly = true;
        else
            words.push_back(arg);
    }
    if (words.size() != 2)
        return usageError("give an engine and a text.");
    const std::optional<RankEngineId> engine = rankEngineByName(words[0]);
    if (!engine)
        return usageError("no engine named '" + words[0] +
                          "'; the engines are InfoSeek, Yahoo, Alta Vista, AOL NetFind, Lycos, "
                          "Excite, HotBot, WebCrawler.");

    const SearchHosts hosts =
        SearchHosts::load(std::filesystem::current_path(), SearchHosts::kSearchSection);
    const std::string address = listingCheckAddress(hosts, *engine, words[1]);
    std::cout << address << std::endl;
    if (!printOnly) {
        ConsoleHost host;
        host.openBrowser(address);
    }
    return kExitOk;
}

const CommandRegistration registration{{
    "check-site",
    kUsage,
    "Prints the address of ENGINE's own search for TEXT (a site address or keywords,\n"
    "exactly as given) and opens it in the browser; --print-only just prints it.\n"
    "Engines as for rank; search hosts from data/hosts.tvx [Search].",
    runCheckSite,
}};

} // namespace

} // namespace torvane::app
