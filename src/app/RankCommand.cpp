// torvane rank: the rank check, headless, in the current directory.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "net/HttpTransport.h"
#include "ranking/RankCheck.h"
#include "reports/RankingReport.h"
#include "settings/SettingsStore.h"
#include "util/NearestNames.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace torvane::app {

namespace {

constexpr int kDefaultProxyPort = 80;

// The Ranking tab on a terminal: its state in memory, each caption shown on standard error as
// the check writes it, and why a request failed.
class ConsoleRankView : public RankResultView {
public:
    void requestFailed(RankEngineId engine, const std::string& error) override {
        std::cerr << rankEngineInfo(engine).name << ": " << error << std::endl;
    }

protected:
    void statusChanged(RankEngineId engine, const std::string& caption) override {
        std::cerr << rankEngineInfo(engine).name << ": " << caption << std::endl;
    }
};

struct RankOptions {
    std::optional<std::string> site;
    std::optional<std::string> phrase;
    std::string depth = "50";
    std::vector<RankEngineId> engines;
    bool all = false;
    std::optional<std::string> textFile;
    std::optional<std::string> htmlFile;
};

// Engine names as in the fixed order, split at commas and trimmed; the unknown names, each with
// the nearest engine name, or nothing when all are known.
std::optional<std::string> addEngines(const std::string& list, std::vector<RankEngineId>& out) {
    std::vector<std::string_view> known;
    for (const RankEngineInfo& info : kRankEngines)
        known.push_back(info.name);
    std::string unknown;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string name = list.substr(start, comma - start);
        start = comma + 1;
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (const std::optional<RankEngineId> engine = rankEngineByName(name)) {
            out.push_back(*engine);
            continue;
        }
        unknown += (unknown.empty() ? "'" : ", '") + name + "'";
        if (const auto nearest = nearestNames(name, known); !nearest.empty())
            unknown += " (nearest: " + nearest.front() + ")";
    }
    return unknown.empty() ? std::nullopt : std::optional(unknown);
}

// The proxy port as the window's HTTP clients take it: the whole number typed, 80 otherwise.
int proxyPortOf(const std::string& text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc() && end == text.data() + text.size() ? port : kDefaultProxyPort;
}

struct RankArguments {
    std::optional<std::string> site;
    std::optional<std::string> phrase;
    std::string depth = "50";
    std::vector<std::string> engines; // each --engines NAME,NAME...
    bool all = false;
    std::optional<std::string> textFile;
    std::optional<std::string> htmlFile;
};

int runRank(const CLI::App& command, const RankArguments& arguments) {
    RankOptions options;
    options.site = arguments.site;
    options.phrase = arguments.phrase;
    options.depth = arguments.depth;
    options.all = arguments.all;
    options.textFile = arguments.textFile;
    options.htmlFile = arguments.htmlFile;
    for (const std::string& list : arguments.engines)
        if (const auto unknown = addEngines(list, options.engines))
            return usageError(command, "no engine named " + *unknown +
                                           "; the engines are InfoSeek, Yahoo, Alta Vista, AOL "
                                           "NetFind, Lycos, Excite, HotBot, WebCrawler.");
    if (!options.site || !options.phrase)
        return usageError(command, "--site and --phrase are needed.");
    if (options.engines.empty() == !options.all)
        return usageError(command, "choose the engines with one of --engines or --all.");

    if (dataMissing())
        return kExitFailed;
    const std::filesystem::path baseDir = baseDirectory();
    const AppSettings settings = SettingsStore().load();

    ConsoleRankView view;
    view.result.site = *options.site;
    view.result.keywords = *options.phrase;
    view.result.depth = options.depth;
    for (RankEngine& engine : view.result.engines)
        engine.selected = options.all;
    for (const RankEngineId engine : options.engines)
        view.result.engine(engine).selected = true;

    ConsoleHost host;
    HttpTransport http(host);
    http.setProxy(settings.proxyServer, proxyPortOf(settings.proxyPort));
    RankCheck check(baseDir, host, view, http);
    host.onInterrupt([&check] { check.abandon(); });

    const RankCheck::Ending ending = check.run();
    if (ending == RankCheck::Ending::Abandoned)
        return kExitInterrupted;

    const Host::TimePoint now = host.now();
    for (const std::string& line : rankingReportText(
             RankingReportValues{settings.goldName, settings.goldUrl, host.shortDate(now),
                                 host.longTime(now), view.result}))
        std::cout << line << "\n";
    std::cout.flush();
    if (options.textFile)
        ranktxt(host, settings, view.result, *options.textFile);
    if (options.htmlFile)
        wrhtm(host, settings, view.result, *options.htmlFile);
    return ending == RankCheck::Ending::Completed ? kExitOk : kExitFailed;
}

void define(CLI::App& command) {
    auto options = std::make_shared<RankArguments>();
    command.add_option("--site", options->site, "The site to look for among the results")
        ->type_name("SITE");
    command.add_option("--phrase", options->phrase, "The search phrase")->type_name("PHRASE");
    command
        .add_option("--depth", options->depth,
                    "Results to look through per engine; not a\n"
                    "whole number: 100; at most 500")
        ->type_name("D")
        ->default_str("50");
    command
        .add_option("--engines", options->engines,
                    "InfoSeek, Yahoo, Alta Vista, AOL NetFind,\n"
                    "Lycos, Excite, HotBot, WebCrawler (case\n"
                    "ignored)")
        ->type_name("NAME,...")
        ->allow_extra_args(false);
    command.add_flag("--all", options->all, "All eight engines");
    command.add_option("--text", options->textFile, "Also write the text report to FILE")
        ->type_name("FILE");
    command.add_option("--html", options->htmlFile, "Also write the HTML report to FILE")
        ->type_name("FILE");
    runs(command, [&command, options] { return runRank(command, *options); });
}

const CommandRegistration registration{{
    {"rank", "Checks where a site ranks for a phrase",
     "rank --site SITE --phrase PHRASE [--depth D] (--engines NAME,NAME... | --all)\n"
     "     [--text FILE] [--html FILE]",
     "Finds where SITE stands among the results of the chosen engines for PHRASE,\n"
     "page by page up to the depth. The engines are asked in their fixed order; the\n"
     "search hosts come from data/hosts.tvx [Ranking], the proxy from the stored\n"
     "settings. Each status goes to standard error as it changes; the ranking text\n"
     "report goes to standard output.",
     "0  the check ran to its end\n"
     "1  a failure ended it\n"
     "2  a wrong command line\n"
     "130  Ctrl-C abandoned it",
     "rank --site www.example.com --phrase \"red shoes\" --all"},
    define,
}};

} // namespace

} // namespace torvane::app
