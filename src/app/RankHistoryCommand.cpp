// torvane rank history: the rank history, as a table, CSV or JSON.

#include "app/RankHistoryCommand.h"

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/JsonOutput.h"
#include "app/TerminalOutput.h"
#include "history/RankChart.h"
#include "history/RankHistory.h"
#include "util/FileIo.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace torvane::app {

namespace {

// CLI11 writes straight into filter, so a condition not given on the command line stays unset and
// leaves the rows unrestricted. csv and json are never both true, because the flags exclude each
// other.
struct HistoryOptions {
    RankHistoryFilter filter;
    bool csv = false;
    bool json = false;
    std::optional<std::string> svgFile;
};

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside it: red "suede" shoes becomes "red ""suede"" shoes", while red shoes stays as it is.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Gathers the rows once and uses them for both the printed form and the chart, so the two show the
// same selection. Notes and errors go to standard error, which keeps the CSV and JSON on standard
// output parseable.
int historyCommand(const HistoryOptions& options) {
    const std::filesystem::path file = RankHistory::fileIn(baseDirectory());
    // No rows is an answer, not a failure: a script that asks before the first check, or for a
    // site never checked, gets an empty table (CSV: its header; JSON: []) and a note.
    std::vector<RankHistoryRow> rows;
    // Tested before a RankHistory is made, so asking before the first check leads to the empty
    // answer and not to the error path.
    if (!std::filesystem::exists(file)) {
        std::cerr << "torvane rank history: no rows: no rank check has been stored yet ("
                  << shownPath(file) << ")." << std::endl;
    } else {
        try {
            // The history object lasts only for this statement; printing and charting work on the
            // rows alone.
            rows = RankHistory(file).rows(options.filter);
        } catch (const RankHistoryError& error) {
            std::cerr << "torvane rank history: " << error.what() << std::endl;
            return kExitFailed;
        }
        // The note depends on the filter: with any condition set it reads "no rows match.",
        // without one "no rows: the history is empty." Either way the run goes on and ends with
        // success.
        if (rows.empty())
            std::cerr << "torvane rank history: no rows"
                      << (options.filter.site || options.filter.phrase || options.filter.engine ||
                                  options.filter.since
                              ? " match."
                              : ": the history is empty.")
                      << std::endl;
    }
    if (options.json) {
        // Carries the same eight fields as the CSV, in the same order, so a field added to one
        // belongs in the other as well.
        Json out = Json::array();
        for (const RankHistoryRow& row : rows)
            out.push_back(
                {{"time", row.time},
                 {"site", jsonText(row.site)},
                 {"phrase", jsonText(row.phrase)},
                 {"engine", jsonText(row.engine)},
                 {"result", rankKindName(row.kind)},
                 {"position",
                  row.kind == EngineRankResult::Kind::Found ? Json(row.position) : Json()},
                 {"depth", row.depth},
                 {"reason", jsonText(row.reason)}});
        printJson(out);
    } else if (options.csv) {
        std::cout << "time,site,phrase,engine,result,position,depth,reason\n";
        // time, result and depth bypass csvField and so must never hold a comma, a quote or a line
        // break. Without a find the position is left blank but its comma stays, which keeps the
        // columns aligned.
        for (const RankHistoryRow& row : rows)
            std::cout << row.time << "," << csvField(row.site) << "," << csvField(row.phrase) << ","
                      << csvField(row.engine) << "," << rankKindName(row.kind) << ","
                      << (row.kind == EngineRankResult::Kind::Found ? std::to_string(row.position)
                                                                    : "")
                      << "," << row.depth << "," << csvField(row.reason) << "\n";
    } else {
        for (const RankHistoryRow& row : rows)
            std::cout << row.time << "  " << row.site << "  " << row.phrase << "  " << row.engine
                      << "  " << rankHistoryOutcome(row) << "\n";
    }
    std::cout.flush();
    // The chart comes last: if it cannot be written, the rows are already out, and only the
    // message and the exit code tell of the failure. An empty selection is charted too.
    if (options.svgFile) {
        try {
            writeFileAtomic(*options.svgFile, rankChartSvg(rows));
        } catch (const std::exception& error) {
            std::cerr << "torvane rank history: " << error.what() << std::endl;
            return kExitFailed;
        }
    }
    return kExitOk;
}

} // namespace

void defineRankHistory(CLI::App& rank) {
    CLI::App& command = addSubcommand(
        rank, {"history", "Prints the stored results of the rank checks",
               "rank history [--site S] [--phrase P] [--engine E] [--since DATE]\n"
               "             [--csv | --json] [--svg FILE]",
               "Prints every engine result stored in reports/rankhistory.sqlite, oldest first:\n"
               "time (UTC), site, phrase, engine and what the check came to (the position,\n"
               "not in the first N, could not check or not checked, with the reason). The\n"
               "options keep only the rows of one site, phrase (as typed) or engine, or those\n"
               "from DATE (YYYY-MM-DD) on. --svg also writes their chart: one panel per site\n"
               "and phrase, one line per engine, position 1 at the top.",
               "0  printed, or no rows (a note on standard error says so)\n"
               "1  the database is locked or damaged, or the chart could not be written (the\n"
               "   message says)\n"
               "2  a wrong command line",
               "rank history --site www.example.com --since 2026-12-01 --csv"});
    // Shared with the callback, since CLI11 fills the fields only after this function has
    // returned.
    auto options = std::make_shared<HistoryOptions>();
    command.add_option("--site", options->filter.site, "Only this site")->type_name("S");
    command.add_option("--phrase", options->filter.phrase, "Only this phrase")->type_name("P");
    command.add_option("--engine", options->filter.engine, "Only this engine")->type_name("E");
    command.add_option("--since", options->filter.since, "Only from this date on")
        ->type_name("DATE");
    // The pointer is kept so that --json can exclude it; giving both is then a command line error
    // that historyCommand never sees.
    auto* csv = command.add_flag("--csv", options->csv, "Comma-separated values, with a header");
    command.add_flag("--json", options->json, "A JSON array of objects")->excludes(csv);
    keptAsTyped(
        command.add_option("--svg", options->svgFile, "Also write the chart of the rows to FILE")
            ->type_name("FILE"));
    // Unlike the rank command's callback, this one does not capture command, because
    // historyCommand raises no usage errors of its own.
    runs(command, [options] { return historyCommand(*options); });
}

} // namespace torvane::app
