// torvane rank: the rank check, headless, in the current directory.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "app/JsonOutput.h"
#include "app/ProfileOption.h"
#include "app/RankHistoryCommand.h"
#include "history/RankChart.h"
#include "history/RankHistorySink.h"
#include "net/HttpTransport.h"
#include "net/ParallelHttp.h"
#include "ranking/RankCheck.h"
#include "ranking/RankDefinition.h"
#include "reports/RankingReport.h"
#include "settings/SettingsStore.h"
#include "util/AsciiCase.h"
#include "util/NearestNames.h"

#include <CLI/CLI.hpp>

#include <algorithm>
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
    // index is used unchecked, so runRank has to fill result.defined before the check starts, and
    // the rows must keep their order while it runs.
    void definedStatusChanged(size_t index, const std::string& caption) override {
        std::cerr << result.defined[index].name << ": " << caption << std::endl;
    }
};

// The choices once resolved: addEngines turns the typed engine lists into ids and definition names
// here. An engine named twice is stored twice, which does no harm, since runRank only ticks its
// row again.
struct RankOptions {
    std::optional<std::string> site;
    std::optional<std::string> phrase;
    std::string depth = "50";
    std::vector<RankEngineId> engines;
    std::vector<std::string> defined; // names of data/rank definitions
    bool all = false;
    std::optional<std::string> textFile;
    std::optional<std::string> htmlFile;
};

// Engine names, split at commas and trimmed: the eight by their names, the defined engines by
// their file names (letter case ignored for both). The unknown names, each with the nearest engine
// name, or nothing when all are known.
std::optional<std::string> addEngines(const std::string& list,
                                      const std::vector<std::string>& defined, RankOptions& out) {
    // The pool for the "nearest" hints, holding both kinds of engine. Its views point into
    // kRankEngines and defined, so neither may change during the loop.
    std::vector<std::string_view> known;
    for (const RankEngineInfo& info : kRankEngines)
        known.push_back(info.name);
    known.insert(known.end(), defined.begin(), defined.end());
    std::string unknown;
    size_t start = 0;
    // With <= a list that is empty or ends in a comma still gives one last, empty name, which goes
    // through the same lookup as the others. "Yahoo,Lycos" has 11 characters: the first pass cuts
    // at comma 5 and sets start to 6; the second finds no comma, so min gives 11, and start
    // becomes 12, which ends the loop.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string name = list.substr(start, comma - start);
        start = comma + 1;
        // A name of blanks only is emptied here, because find_first_not_of returns npos. On the
        // next line npos + 1 wraps to 0, so erasing the already empty string is still in range.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        // The eight are tried first, so a definition file bearing one of their names cannot be
        // chosen through this list.
        if (const std::optional<RankEngineId> engine = rankEngineByName(name)) {
            out.engines.push_back(*engine);
            continue;
        }
        const auto found = std::find_if(defined.begin(), defined.end(),
                                        [&name](const auto& k) { return equalsNoCase(k, name); });
        if (found != defined.end()) {
            // Stores the spelling of the definition file, not the typed one, because runRank later
            // compares these names exactly.
            out.defined.push_back(*found);
            continue;
        }
        // The loop goes on after an unknown name, so that one message covers every wrong name in
        // this list. Names already recognised stay in out, but runRank stops at the returned text
        // and never uses them.
        unknown += (unknown.empty() ? "'" : ", '") + name + "'";
        if (const auto nearest = nearestNames(name, known); !nearest.empty())
            unknown += " (nearest: " + nearest.front() + ")";
    }
    return unknown.empty() ? std::nullopt : std::optional(unknown);
}

std::string engineNames(const std::vector<std::string>& defined) {
    // Spelled out by hand and not read from kRankEngines, so a change to the names there has to be
    // repeated here and in the --engines help.
    std::string names =
        "InfoSeek, Yahoo, Alta Vista, AOL NetFind, Lycos, Excite, HotBot, WebCrawler";
    for (const std::string& name : defined)
        names += ", " + name;
    return names;
}

// The proxy port as the window's HTTP clients take it: the whole number typed, 80 otherwise.
int proxyPortOf(const std::string& text) {
    int port = 0;
    // from_chars skips no blanks and stops at the first character that is no digit, hence the test
    // that it reached the end. "8080" gives 8080, while "8080x", " 8080" and an empty text all
    // give 80.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc() && end == text.data() + text.size() ? port : kDefaultProxyPort;
}

// Says on standard error which engines the check could not check or never reached, and leaves
// only the engines it reached ticked, so that no report says "Not Found" for an engine that was
// never asked.
void reachedOnly(const std::vector<EngineRankResult>& results, RankResult& rank) {
    using Kind = EngineRankResult::Kind;
    for (const EngineRankResult& result : results) {
        // A defined engine's status says "could not check" itself; one of the eight says
        // "Unable to rank".
        const std::optional<RankEngineId> eight = rankEngineByName(result.engine);
        // Lets through NotChecked for both kinds of engine, but CouldNotCheck only for one of the
        // eight.
        if (result.kind != Kind::NotChecked && !(result.kind == Kind::CouldNotCheck && eight))
            continue;
        std::cerr << result.engine << ": " << rankKindName(result.kind);
        if (!result.reason.empty())
            std::cerr << " (" << result.reason << ")";
        std::cerr << std::endl;
        // An engine that was asked but could not be checked keeps its tick and so stays in the
        // reports; only one never reached loses it below.
        if (result.kind != Kind::NotChecked)
            continue;
        if (eight)
            rank.engine(*eight).selected = false;
        // A defined engine is found by name: runRank put the definition's name, not its caption,
        // into row.name.
        for (DefinedRankRow& row : rank.defined)
            if (row.name == result.engine)
                row.selected = false;
    }
}

// The check as one JSON document: the site, the phrase, when it began and what each ticked
// engine came to, in the order asked.
Json rankJson(const std::string& site, const std::string& phrase, Host::TimePoint started,
              const std::vector<EngineRankResult>& results) {
    // position holds a number only for Found. The other kinds get an empty Json() there, so the
    // key is present in each object and a stale position is never shown as a rank.
    Json engines = Json::array();
    for (const EngineRankResult& result : results)
        engines.push_back(
            {{"engine", jsonText(result.engine)},
             {"result", rankKindName(result.kind)},
             {"position",
              result.kind == EngineRankResult::Kind::Found ? Json(result.position) : Json()},
             {"depth", result.depth},
             {"reason", jsonText(result.reason)}});
    return {{"site", jsonText(site)},
            {"phrase", jsonText(phrase)},
            {"time", jsonTime(started)},
            {"engines", std::move(engines)}};
}

// The command line as CLI11 fills it in, before any engine name is looked up. runRank copies the
// plain fields to RankOptions and resolves the engine lists.
struct RankArguments {
    std::optional<std::string> site;
    std::optional<std::string> phrase;
    // Kept as text and handed on to the check unparsed. The same default stands in RankOptions and
    // in the default_str of define; change all three together.
    std::string depth = "50";
    std::vector<std::string> engines; // each --engines NAME,NAME...
    bool all = false;
    bool json = false;
    std::optional<std::string> textFile;
    std::optional<std::string> htmlFile;
    std::optional<std::string> profile;
};

// The command line is settled first, so a usage error costs no request. Then the view's rows are
// filled, the check runs and its results are reported. --json replaces only the text report on
// standard output; the files of --text and --html are written either way.
int runRank(const CLI::App& command, const RankArguments& arguments) {
    RankOptions options;
    options.site = arguments.site;
    options.phrase = arguments.phrase;
    options.depth = arguments.depth;
    options.all = arguments.all;
    options.textFile = arguments.textFile;
    options.htmlFile = arguments.htmlFile;
    const std::filesystem::path baseDir = baseDirectory();
    const std::vector<std::string> known = RankDefinition::names(baseDir);
    for (const std::string& list : arguments.engines)
        if (const auto unknown = addEngines(list, known, options))
            return usageError(command, "no engine named " + *unknown + "; the engines are " +
                                           engineNames(known) + ".");
    if (!options.phrase)
        return usageError(command, "--phrase is needed.");
    // The site's address without its scheme finds both its http and https links.
    if (!options.site) {
        // An unknown profile has been reported by the time this returns, so only the exit code is
        // left to give.
        const std::optional<SiteRecord> site = siteOfCommand(command, arguments.profile);
        if (!site)
            return kExitUsage;
        if (site->url2.empty())
            return usageError(command, "the site has no address; name one with --site.");
        options.site = site->url2;
    }
    // True when both ways of choosing are used or neither is. With no names and no --all it
    // compares true with true, and with Yahoo and --all false with false: both are errors. With
    // just one of the two the sides differ and the run goes on.
    if ((options.engines.empty() && options.defined.empty()) == !options.all)
        return usageError(command, "choose the engines with one of --engines or --all.");

    if (dataMissing())
        return kExitFailed;
    const AppSettings settings = SettingsStore().load();

    ConsoleRankView view;
    view.result.site = *options.site;
    view.result.keywords = *options.phrase;
    view.result.depth = options.depth;
    // Sets each tick outright, so the choice does not depend on how the view's rows start out.
    // With --all the list of named engines is empty and the next loop adds nothing.
    for (RankEngine& engine : view.result.engines)
        engine.selected = options.all;
    for (const RankEngineId engine : options.engines)
        view.result.engine(engine).selected = true;
    // Each definition gets a row, chosen or not, so the reports and reachedOnly can tell by the
    // tick alone which ones count.
    for (const std::string& name : known) {
        DefinedRankRow row;
        row.name = name;
        row.caption = name;
        // Stays empty when loading throws. The row then keeps its file name as caption, and the
        // --all branches below take the empty optional as a sign that the definition is
        // unreadable.
        std::optional<RankDefinition> definition;
        try {
            definition = RankDefinition::load(baseDir, name);
            row.caption = definition->caption;
        } catch (const std::exception&) {
            // The check says what is wrong with the file, if the engine is asked.
        }
        row.selected = std::find(options.defined.begin(), options.defined.end(), name) !=
                       options.defined.end();
        // --all takes the defined engines that are ready to ask: one without its key or
        // instance address could only fail.
        if (options.all && !definition)
            std::cerr << name << ": left out of --all: its definition cannot be read" << std::endl;
        if (options.all && definition) {
            // With --all no engine was named, so the search above left the row unticked, and only
            // an empty list of missing settings ticks it. When several are missing, the message
            // names just the first.
            const std::vector<std::string> missing = definition->missingSettings(settings);
            row.selected = missing.empty();
            if (!missing.empty())
                std::cerr << name << ": left out of --all: the setting " << missing.front()
                          << " is empty" << std::endl;
        }
        view.result.defined.push_back(std::move(row));
    }

    ConsoleHost host;
    HttpTransport http(host);
    http.setProxy(settings.proxyServer, proxyPortOf(settings.proxyPort));
    // The two transports hold their proxy separately, so a change to the proxy handling has to be
    // made for both.
    ParallelHttp parallel(host);
    parallel.setProxy(settings.proxyServer, proxyPortOf(settings.proxyPort));
    RankCheck check(baseDir, host, view, http);
    check.setParallelHttp(&parallel);
    check.setSettings(settings);
    // The handler only tells the check to abandon. The function still returns in the ordinary way,
    // and the exit code comes from the ending tested after run().
    host.onInterrupt([&check] { check.abandon(); });
    // One object serves as both result sink and request ledger, so both must be set before run()
    // for results to be stored and requests counted. It takes its time from the same host as the
    // reports.
    RankHistorySink history(RankHistory::fileIn(baseDir), [&host] { return host.now(); });
    check.setResultSink(&history);
    check.setRequestLedger(&history);

    // The phrase as the check asks it: the box's "+" read as a space.
    std::string phrase = view.result.keywords;
    // "red+shoes" becomes "red shoes" in this copy, which only the JSON document uses. The view
    // keeps the phrase as typed for the reports and the chart.
    std::replace(phrase.begin(), phrase.end(), '+', ' ');
    const Host::TimePoint started = host.now();
    const RankCheck::Ending ending = check.run();
    // A history failure is only reported: the reports still follow, and the exit code depends on
    // the ending and the results alone.
    if (history.error())
        std::cerr << "torvane rank: the rank history could not be used (the results were not "
                     "stored, the requests not counted): "
                  << *history.error() << std::endl;
    // Leaves before any report, so an abandoned check prints no results on standard output and
    // writes neither FILE.
    if (ending == RankCheck::Ending::Abandoned)
        return kExitInterrupted;

    // Has to come before the reports, which are built from the ticks it clears. It does not alter
    // check.results(), so the JSON document still lists the engines that were not reached, with
    // that result.
    reachedOnly(check.results(), view.result);

    // Taken after the run: the reports carry the time the check ended, whereas the JSON document
    // carries started.
    const Host::TimePoint now = host.now();
    if (arguments.json) {
        printJson(rankJson(view.result.site, phrase, started, check.results()));
    } else {
        for (const std::string& line : rankingReportText(
                 RankingReportValues{settings.goldName, settings.goldUrl, host.shortDate(now),
                                     host.longTime(now), view.result}))
            std::cout << line << "\n";
        std::cout.flush();
    }
    if (options.textFile)
        ranktxt(host, settings, view.result, *options.textFile);
    if (options.htmlFile)
        wrhtm(host, settings, view.result, *options.htmlFile,
              rankChartFor(baseDir, view.result.site, view.result.keywords));
    // As for a submission: a script learns from the status alone whether every engine answered.
    const bool everyEngineChecked =
        std::all_of(check.results().begin(), check.results().end(), [](const auto& result) {
            return result.kind == EngineRankResult::Kind::Found ||
                   result.kind == EngineRankResult::Kind::NotFound;
        });
    return ending == RankCheck::Ending::Completed && everyEngineChecked ? kExitOk : kExitFailed;
}

void define(CLI::App& command) {
    // CLI11 writes into these fields when it parses, after define has returned. The copy of the
    // pointer held by the lambda below keeps them alive until then.
    auto options = std::make_shared<RankArguments>();
    // Kept so that --profile can exclude it further down.
    CLI::Option* site = command
                            .add_option("--site", options->site,
                                        "The site to look for among the results;\n"
                                        "default: the current site's address\n"
                                        "without http:// or https://")
                            ->type_name("SITE");
    // Not marked as required, because CLI11 would then demand it for "rank history" too, which is
    // a subcommand of this command. runRank checks for it instead.
    command.add_option("--phrase", options->phrase, "The search phrase")->type_name("PHRASE");
    command
        .add_option("--depth", options->depth,
                    "Results to look through per engine; not a\n"
                    "whole number: 100; at most 500")
        ->type_name("D")
        ->default_str("50");
    // Each --engines takes exactly one value, which addEngines splits at the commas. Without
    // allow_extra_args(false) a vector option would go on to take the words that follow it.
    // Repeating the option appends another list.
    command
        .add_option("--engines", options->engines,
                    "InfoSeek, Yahoo, Alta Vista, AOL NetFind,\n"
                    "Lycos, Excite, HotBot, WebCrawler, and the\n"
                    "engines of data/rank by file name (SearXNG,\n"
                    "Brave, SerpApi; case ignored)")
        ->type_name("NAME,...")
        ->allow_extra_args(false);
    command.add_flag("--all", options->all,
                     "The eight engines and each engine of data/rank\n"
                     "whose settings (key, instance) are set");
    command.add_flag("--json", options->json,
                     "Print the results as one JSON document in place\n"
                     "of the text report");
    keptAsTyped(
        command.add_option("--text", options->textFile, "Also write the text report to FILE")
            ->type_name("FILE"));
    keptAsTyped(
        command.add_option("--html", options->htmlFile, "Also write the HTML report to FILE")
            ->type_name("FILE"));
    // Defined here and not through addProfileOption, which returns no option to attach excludes
    // to. CLI11 then rejects --site together with --profile, so runRank never has to choose
    // between them.
    command
        .add_option("--profile", options->profile,
                    "Look for the saved site NAME instead of the\n"
                    "current site")
        ->type_name("NAME")
        ->excludes(site);
    defineRankHistory(command);
    // command is captured by reference for the usage errors, so it has to outlive the callback;
    // options is captured by value to share ownership.
    runs(command, [&command, options] { return runRank(command, *options); });
}

// No code above calls define; it is passed with the help texts to this object's constructor. The
// texts are plain strings, so an option added in define has to be added to them by hand.
const CommandRegistration registration{{
    {"rank", "Checks where a site ranks for a phrase",
     "rank [--site SITE | --profile NAME] --phrase PHRASE [--depth D]\n"
     "     (--engines NAME,NAME... | --all) [--json] [--text FILE]\n"
     "     [--html FILE]\n"
     "rank history [--site S] [--phrase P] [--engine E] [--since DATE] [--csv|--json]\n"
     "             [--svg FILE]",
     "Finds where SITE (default: the current site, or the saved site --profile\n"
     "names) stands among the results of the chosen engines for PHRASE, page by\n"
     "page up to the depth. The engines are asked in their fixed order; the\n"
     "search hosts come from data/hosts.tvx [Ranking], the proxy from the stored\n"
     "settings. The engines defined in data/rank follow the eight; their keys and\n"
     "addresses come from the stored settings. Each status goes to standard error as\n"
     "it changes; the ranking text report goes to standard output (with --json, the\n"
     "results as one JSON document instead). An engine that could not be checked, or\n"
     "that the check never reached because a failure ended it, is named on standard\n"
     "error as such; the reports leave out the engines never reached. Every engine's\n"
     "result is stored in reports/rankhistory.sqlite (torvane rank history).",
     "0  every engine was checked: found, or not within the depth\n"
     "1  an engine could not be checked, or a failure ended the check\n"
     "2  a wrong command line, or no saved profile of the --profile name\n"
     "130  Ctrl-C abandoned it",
     "rank --site www.example.com --phrase \"red shoes\" --all"},
    define,
}};

} // namespace

} // namespace torvane::app
