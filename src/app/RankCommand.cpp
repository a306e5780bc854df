// torvane rank: the rank check, headless, in the current directory.

#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "net/HttpTransport.h"
#include "ranking/RankCheck.h"
#include "reports/RankingReport.h"
#include "settings/SettingsStore.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>

namespace torvane::app {

namespace {

constexpr int kExitInterrupted = 130;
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

constexpr const char* kUsage =
    "rank --site SITE --phrase PHRASE [--depth D] (--engines NAME,NAME... | --all)"
    " [--text FILE] [--html FILE]";

int usageError(const std::string& text) {
    std::cerr << "torvane rank: " << text << "\nUsage: torvane " << kUsage << "\n";
    return kExitUsage;
}

// Engine names as in the fixed order, split at commas; the unknown name, if any.
std::optional<std::string> addEngines(const std::string& list, std::vector<RankEngineId>& out) {
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        const std::optional<RankEngineId> engine = rankEngineByName(name);
        if (!engine)
            return name;
        out.push_back(*engine);
        start = comma + 1;
    }
    return std::nullopt;
}

// The proxy port as the window's HTTP clients take it: the whole number typed, 80 otherwise.
int proxyPortOf(const std::string& text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc() && end == text.data() + text.size() ? port : kDefaultProxyPort;
}

int runRank(const std::vector<std::string>& args) {
    RankOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--all") {
            options.all = true;
        } else if (!hasValue && arg.starts_with("--")) {
            return usageError(arg + " needs a value.");
        } else if (arg == "--site") {
            options.site = args[++i];
        } else if (arg == "--phrase") {
            options.phrase = args[++i];
        } else if (arg == "--depth") {
            options.depth = args[++i];
        } else if (arg == "--engines") {
            if (const auto unknown = addEngines(args[++i], options.engines))
                return usageError("no engine named '" + *unknown +
                                  "'; the engines are InfoSeek, Yahoo, Alta Vista, AOL NetFind, "
                                  "Lycos, Excite, HotBot, WebCrawler.");
        } else if (arg == "--text") {
            options.textFile = args[++i];
        } else if (arg == "--html") {
            options.htmlFile = args[++i];
        } else {
            return usageError("unexpected argument '" + arg + "'.");
        }
    }
    if (!options.site || !options.phrase)
        return usageError("--site and --phrase are needed.");
    if (options.engines.empty() == !options.all)
        return usageError("choose the engines with one of --engines or --all.");

    const std::filesystem::path baseDir = std::filesystem::current_path();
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

const CommandRegistration registration{{
    "rank",
    kUsage,
    "Finds where SITE stands among the results of the chosen engines for PHRASE,\n"
    "page by page up to the depth (default 50; not a whole number: 100; at most 500).\n"
    "Engines: InfoSeek, Yahoo, Alta Vista, AOL NetFind, Lycos, Excite, HotBot,\n"
    "WebCrawler (letter case ignored), asked in that order; search hosts come from\n"
    "data/hosts.tvx [Ranking], the proxy from the stored settings. Each status goes\n"
    "to standard error as it changes; the ranking text report goes to standard\n"
    "output, and --text and --html also write the report files. Exit 0 when the\n"
    "check ran to its end, 1 when a failure ended it, 2 for a usage error, 130 when\n"
    "Ctrl-C abandoned it.",
    runRank,
}};

} // namespace

} // namespace torvane::app
