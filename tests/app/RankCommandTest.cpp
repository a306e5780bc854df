/*
 * Runs the rank and check-site commands as child processes and checks their output, files and exit
 * codes. For rank, a local HTTP server plays the search engines: a test places the site on a
 * result page or queues a failing answer, runs the command, and reads the position or the failure
 * from the report, the JSON or the stored history. For check-site, a small script takes the
 * browser's place and notes the address it is given. Reports go to standard output, progress and
 * notes to standard error, and the tests hold the two apart.
 */
#include "ranking/RankTestSupport.h"
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <thread>

using namespace torvane;
using namespace std::chrono_literals;
using Id = RankEngineId;

namespace {

// The child works in base/ and takes its settings from config/ beside it, so neither the user's
// files nor another test's can change a result.
class RankCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        engines.writeHosts(dir, "base/");
        AppSettings settings;
        // This name opens the report's title, "Acme Site Ranking Report".
        settings.goldName = "Acme";
        SettingsStore(dir / "config/Software/Quillon/Torvane.ini").save(settings);
    }

    std::filesystem::path base() const { return dir / "base"; }
    std::map<std::string, std::string> environment() const {
        return {{"XDG_CONFIG_HOME", (dir / "config").string()}};
    }
    // Supplies the site and the phrase, so that a test passes only what it varies; a test that
    // needs them absent or different calls runTorvane itself.
    test::CommandResult rank(std::vector<std::string> more) const {
        std::vector<std::string> args = {"rank", "--site", test::kRankedSite, "--phrase",
                                         "red shoes"};
        args.insert(args.end(), more.begin(), more.end());
        return test::runTorvane(args, base(), environment());
    }
    // Pages count from 0 and places on a page from 1, so the position is pageIndex times the
    // engine's page size plus ordinal: InfoSeek, with 25 results a page, gives 3 * 25 + 2 = 77 for
    // (3, 2).
    void siteOn(Id engine, int pageIndex, int ordinal) {
        engines.siteOn(engine, pageIndex, ordinal);
    }

    test::TempDir dir;
    test::HttpTestServer server;
    // Built from `server`, so it has to be declared after it: members are initialized in the order
    // of their declaration.
    test::RankEngines engines{server};
};

// The ranking lines of the text report: from "Engine                Position" to the empty line.
std::string resultRows(const std::string& out) {
    const size_t header = out.find("Engine                Position\n");
    if (header == std::string::npos)
        return "(no report)";
    // The inner find ends the heading line and the outer one the line below it, so the rows start
    // on the third line. The + 1 in the length keeps the newline of the last row, which is why
    // expected texts end with one.
    const size_t first = out.find('\n', out.find('\n', header) + 1) + 1;
    return out.substr(first, out.find("\n\n", first) + 1 - first);
}

TEST_F(RankCommandTest, FindsPositionsOnLaterPagesPrintsTheReportAndWritesTheFiles) {
    // The page sizes differ: 25 for InfoSeek, 10 for AltaVista and 50 for the others. AltaVista's
    // (5, 10) is thus 5 * 10 + 10 = 60, and HotBot's (2, 8) is 2 * 50 + 8 = 108.
    siteOn(Id::InfoSeek, 3, 2);
    siteOn(Id::Yahoo, 1, 1);
    siteOn(Id::AltaVista, 5, 10);
    siteOn(Id::AolNetFind, 2, 3);
    // The last place of a page and, for Excite below, the first: 50 + 50 = 100 and 50 + 1 = 51,
    // where a count that is off by one would show.
    siteOn(Id::Lycos, 1, 50);
    siteOn(Id::Excite, 1, 1);
    siteOn(Id::HotBot, 2, 8);
    // WebCrawler: not within the depth.

    const auto result =
        rank({"--all", "--depth", "150", "--text", "r.txt", "--html", (dir / "r.htm").string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The report has its own spelling of some names: Infoseek and Webcrawler here are InfoSeek and
    // WebCrawler in the progress lines.
    EXPECT_EQ(resultRows(result.out), "Infoseek              77\n"
                                      "Yahoo*                51\n"
                                      "Alta Vista            60\n"
                                      "AOL NetFind           103\n"
                                      "Lycos                 100\n"
                                      "Excite                51\n"
                                      "HotBot                108\n"
                                      "Webcrawler            Not Found\n");
    EXPECT_TRUE(result.out.starts_with(std::string(65, '=') + "\nAcme Site Ranking Report\n"));
    EXPECT_NE(result.out.find("Using Keywords:      : red+shoes\n"), std::string::npos);
    // The third page of 25, the last one without a match before the site turns up at 77.
    EXPECT_NE(result.err.find("InfoSeek: Checking InfoSeek results 51 to 75\n"), std::string::npos);
    // The page that ends at 150 is the last within the depth, so the line after it already closes
    // the engine.
    EXPECT_NE(result.err.find("WebCrawler: Checking WC results 101 to 150\n"
                              "WebCrawler: Checked Web Crawler\n"),
              std::string::npos);
    EXPECT_NE(result.err.find("Your Text report has been saved"), std::string::npos);
    // The relative --text path lands in the child's base directory, the absolute --html path where
    // it says. The text file ends its lines with CR LF, the printed report with LF alone.
    const std::string text = dir.read("base/r.txt");
    EXPECT_NE(text.find("\r\nInfoseek              77\r\n"), std::string::npos);
    EXPECT_NE(dir.read("r.htm").find(">103</font></td>\r\n"), std::string::npos);
}

TEST_F(RankCommandTest, AFailureEndsTheCheckWithStatusOne) {
    // The queued answer takes the place of InfoSeek's result page; a 404 from this engine ends the
    // whole check, not just its own part.
    engines.queue(Id::InfoSeek, test::status(404));
    // Engine names are matched without regard to case.
    const auto result = rank({"--engines", "infoseek,YAHOO"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("InfoSeek: Unable to rank - Try Later\n"), std::string::npos);
    EXPECT_NE(result.err.find("Error   : 151: 404 Not Found"), std::string::npos);
    // Yahoo was never asked: it is named as not checked, and no report lists it.
    EXPECT_NE(result.err.find("InfoSeek: could not check (151: 404 Not Found)\n"
                              "Yahoo: not checked (the check ended before this engine)\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("Yahoo: Checking"), std::string::npos);
    // The text report has only "Not Found" for the failed engine; that it could not be checked is
    // said on standard error and by the exit code.
    EXPECT_EQ(resultRows(result.out), "Infoseek              Not Found\n");
}

TEST_F(RankCommandTest, FailureRowsEndTheCheckOrGoOnAsEachSays) {
    test::TestAnswer huge;
    // 50 pieces of 1048576 bytes make 52428800, well over the 20971520 that the expected message
    // names.
    huge.pieces.assign(50, std::string(1024 * 1024, 'x')); // 50 MB, past the page cap
    struct Row {
        const char* engines;
        Id failing;
        test::TestAnswer answer;
        int exitCode;
        std::vector<std::string> said; // on standard error, in this order
        // Must not appear anywhere on standard error: it would show that the check took the other
        // course.
        const char* notSaid;
    };
    // Yahoo's 302 lets the check go on to Alta Vista, while HotBot's 500 ends it before
    // WebCrawler. The exit code is 1 either way, so only the messages tell the two apart.
    const std::vector<Row> rows = {
        {"Yahoo,Alta Vista",
         Id::Yahoo,
         test::status(302),
         1, // Yahoo could not be checked, though the check went on
         {"Yahoo: 151: 302 Found\n", "Yahoo: No Match - See Alta Vista\n",
          "Alta Vista: Checked Alta Vista\n"},
         "Unable to rank"},
        {"HotBot,WebCrawler",
         Id::HotBot,
         test::status(500),
         1,
         {"HotBot: 151: 500 Internal Server Error\n", "HotBot: Unable to rank - Try Later\n",
          "WebCrawler: not checked (the check ended before this engine)\n"},
         "WebCrawler: Checking"},
        {"Excite",
         Id::Excite,
         huge,
         1,
         {"Excite: 63: Answer larger than 20971520 bytes\n",
          "Excite: Unable to rank - Try Later\n"},
         "Checked"},
    };
    for (const Row& row : rows) {
        engines.queue(row.failing, row.answer);
        const auto result = rank({"--engines", row.engines});
        EXPECT_EQ(result.exitCode, row.exitCode) << row.engines << "\n" << result.err;
        // Each search starts where the previous line was found, which is what enforces the order.
        // Once a line is missing, `at` is npos and the lines after it are reported missing too.
        size_t at = 0;
        for (const std::string& line : row.said) {
            at = result.err.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << result.err;
        }
        EXPECT_EQ(result.err.find(row.notSaid), std::string::npos) << result.err;
        // A report is printed even when the check failed or was cut short.
        EXPECT_NE(result.out.find("Engine                Position\n"), std::string::npos);
    }
}

TEST_F(RankCommandTest, UsageErrors) {
    // rank() adds a site and a phrase to each of these, so the engines or the options are the only
    // thing wrong.
    const std::vector<std::vector<std::string>> cases = {
        {},                                     // no engines
        {"--all", "--engines", "Lycos"},        // both
        {"--engines", "Lycos,Google"},          // unknown engine
        {"--engines", "Lycos", "--depth"},      // no value
        {"--engines", "Lycos", "--colour", "x"} // unknown option
    };
    for (const auto& args : cases) {
        const auto result = rank(args);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find("Usage: torvane rank"), std::string::npos);
    }
    // Goes round rank() to leave out the site and the phrase.
    EXPECT_EQ(test::runTorvane({"rank", "--all"}, base(), environment()).exitCode, 2);
    // Wrong arguments are refused before an engine is asked anything.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RankCommandTest, CtrlCAbandonsAWaitingCheck) {
    // The second piece comes 10 s after the first, so a child that ends within a second of the
    // signal cannot have waited for the whole answer.
    test::TestAnswer slow;
    slow.pieces = {"<html>", "</html>"};
    slow.pieceDelay = 10s;
    engines.queue(Id::Lycos, slow);
    test::ChildProcess child(TORVANE_BINARY,
                             {"rank", "--site", "x", "--phrase", "y", "--engines", "Lycos"}, base(),
                             environment());
    // Waits up to 500 * 10 ms = 5 s for the child to send its request. A signal sent earlier could
    // hit it while still starting, and the test would say nothing about a check in progress.
    for (int i = 0; i < 500 && server.requests().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(server.requests().empty());
    std::this_thread::sleep_for(100ms); // the first piece is in; the rest is 10 s away

    const auto pressed = std::chrono::steady_clock::now();
    child.signal(SIGINT);
    // 130 is the shell's convention for a program stopped by Ctrl+C: 128 plus SIGINT's number, 2.
    EXPECT_EQ(child.wait(5s), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
    // An abandoned check prints no report, not even a partial one.
    EXPECT_EQ(child.output(), "");
}

// Needs no HTTP server: the command builds an address from the host table and hands it to xdg-open
// without fetching anything itself.
class CheckSiteCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("base/data/hosts.tvx", "[Search]\r\nHotBot=hotbot.test\r\nYahoo=yahoo.test\r\n");
        // The browser is the one peer a test cannot run: a stand-in opener notes the address.
        dir.write("bin/xdg-open",
                  "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
        // Without the right to execute, the script would be passed over in the search through
        // PATH.
        std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
    }
    // The script's folder comes first, so it is found before an installed xdg-open; the rest of
    // PATH stays because the script itself calls dirname.
    std::map<std::string, std::string> withOpener() const {
        return {{"PATH", (dir / "bin").string() + ":" + std::getenv("PATH")}};
    }

    test::TempDir dir;
};

TEST_F(CheckSiteCommandTest, PrintsAndOpensTheAddressWithTheTextAsGiven) {
    // A name that is merely close to an engine's is a usage error, so no opener is set up for this
    // run.
    const auto result = test::runTorvane({"check-site", "Hot Bots", "red shoes"}, dir / "base");
    EXPECT_EQ(result.exitCode, 2);

    const auto opened =
        test::runTorvane({"check-site", "HotBot", "red shoes"}, dir / "base", withOpener());
    // The space in the text stays a space. The script notes only its first argument, so an address
    // split at that space would be recorded only as far as "red".
    const std::string address = "http://hotbot.test/hResult.html/?SM=MC&MT=red shoes&DV=7"
                                "&RG=.com&DC=10&DE=2&OPs=MDRTP&_v=2&DU=days&SW=web&search.x=20"
                                "&search.y=9";
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_EQ(opened.out, address + "\n");
    EXPECT_EQ(dir.read("bin/opened"), address + "\n");

    // An empty text is accepted and leaves the parameter empty. The script appends to its file, so
    // an unwanted second opening would show as a second line there.
    const auto printed =
        test::runTorvane({"check-site", "yahoo", "", "--print-only"}, dir / "base", withOpener());
    EXPECT_EQ(printed.out, "http://yahoo.test/search?p=\n");
    EXPECT_EQ(dir.read("bin/opened"), address + "\n"); // not opened again
}

// The Search tab's captions name engines too, and letters beyond ASCII reach the browser as
// UTF-8, as the window hands them over: "café" is caf%C3%A9 from both.
TEST_F(CheckSiteCommandTest, TakesTheSearchTabsCaptionsAndHandsTheTextOverAsUtf8) {
    // The bytes spell "café €5". The literal is split before the 5 because a hex escape takes in
    // all hex digits that follow, and \xac5 would be read as a single escape.
    const auto opened = test::runTorvane({"check-site", "hot bot",
                                          "caf\xc3\xa9 \xe2\x82\xac"
                                          "5"},
                                         dir / "base", withOpener());
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    // Bytes beyond ASCII are percent-encoded one by one, the euro sign as three, while the space
    // is still passed as it is.
    const std::string address = "http://hotbot.test/hResult.html/?SM=MC&MT=caf%C3%A9 %E2%82%AC5"
                                "&DV=7&RG=.com&DC=10&DE=2&OPs=MDRTP&_v=2&DU=days&SW=web"
                                "&search.x=20&search.y=9";
    EXPECT_EQ(opened.out, address + "\n");
    EXPECT_EQ(dir.read("bin/opened"), address + "\n");
}

TEST_F(CheckSiteCommandTest, ABrowserThatCannotStartFails) {
    // PATH names a folder that does not exist, so no opener can be found.
    const auto result = test::runTorvane({"check-site", "Yahoo", "x"}, dir / "base",
                                         {{"PATH", (dir / "nothing").string()}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Couldn't launch default browser"), std::string::npos);
}

} // namespace

TEST_F(RankCommandTest, EnginesOfDataRankAreNamedAndReportedAfterTheEight) {
    test::writeShippedDefinition(dir, "Brave", server.url(""), "base/");
    test::writeShippedDefinition(dir, "SerpApi", server.url(""), "base/");
    AppSettings settings;
    // Only Brave's key is set: of the two defined engines, one can be asked and the other cannot.
    settings.braveSearchKey = "k";
    SettingsStore(dir / "config/Software/Quillon/Torvane.ini").save(settings);
    server.answer("/res/v1/web/search", test::jsonPage("/web/results", "url", 20, 7));
    siteOn(Id::Lycos, 0, 2);

    const auto result = rank({"--engines", "brave,Lycos,serpapi", "--html", "r.htm"});

    // SerpApi was asked for by name and could not be checked, which makes the status 1 although
    // the other two have positions.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // Lycos leads although brave was named first: the report lists the built-in engines before the
    // defined ones, whatever the order of the arguments.
    EXPECT_EQ(resultRows(result.out), "Lycos                 2\n"
                                      "Brave Search          7\n"
                                      "SerpApi Google        Could Not Check\n");
    EXPECT_NE(result.err.find("SerpApi: SerpApi Google: could not check - the setting SerpApiKey "
                              "is empty"),
              std::string::npos)
        << result.err;
    EXPECT_NE(dir.read("base/r.htm")
                  .find(">Brave Search</font></td>\r\n<td bgcolor=\"#400080\" "
                        "width=\"235\"><font face=\"Arial\" "
                        "color=\"#FFFF80\">7</font></td>"),
              std::string::npos);

    // --all: the eight, and the defined engines whose settings are set.
    const auto all = rank({"--all", "--depth", "10"});
    // Unlike an engine asked for by name, one that --all leaves out for an empty setting is not a
    // failure: it gets a note and no row in the report.
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_NE(all.err.find("SerpApi: left out of --all: the setting SerpApiKey is empty\n"),
              std::string::npos)
        << all.err;
    EXPECT_NE(resultRows(all.out).find("Webcrawler            Not Found\n"
                                       "Brave Search          7\n"),
              std::string::npos)
        << all.out;
    EXPECT_EQ(all.out.find("SerpApi Google"), std::string::npos);

    const auto unknown = rank({"--engines", "Bing"});
    EXPECT_EQ(unknown.exitCode, 2);
    // The list of valid names in the error takes in the defined engines, SerpApi too although its
    // key is empty.
    EXPECT_NE(unknown.err.find("WebCrawler, Brave, SerpApi."), std::string::npos) << unknown.err;
}

TEST_F(RankCommandTest, JsonIsOneDocumentWithEveryTickedEngineInOrder) {
    test::writeShippedDefinition(dir, "Brave", server.url(""), "base/");
    test::writeShippedDefinition(dir, "SerpApi", server.url(""), "base/");
    AppSettings settings;
    settings.braveSearchKey = "k";
    SettingsStore(dir / "config/Software/Quillon/Torvane.ini").save(settings);
    server.answer("/res/v1/web/search", test::jsonPage("/web/results", "url", 20, 7));
    // Page 1 of 50 results, place 2: position 52.
    siteOn(Id::Lycos, 1, 2);
    // WebCrawler: not within the depth.

    // The phrase is windows-1252 bytes; the document carries its characters in UTF-8.
    const auto result = test::runTorvane(
        {"rank", "--site", test::kRankedSite, "--phrase", "caf\xe9 shoes", "--engines",
         "Lycos,WebCrawler,Brave,SerpApi", "--json", "--depth", "100", "--text", "r.txt"},
        base(), environment());

    EXPECT_EQ(result.exitCode, 1) << result.err;
    // parse() throws on text after the document, so this also shows that the notes about the
    // --text file stay off standard output.
    const nlohmann::json document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["site"], test::kRankedSite);
    EXPECT_EQ(document["phrase"], "caf\u00e9 shoes");
    // The time changes with each run, so only the Z that marks it as UTC is checked.
    EXPECT_TRUE(document["time"].get<std::string>().ends_with("Z"));
    // Here the engines carry their command-line names, not the report's titles: SerpApi, not
    // SerpApi Google. A position that does not exist is null rather than 0, and a depth of 0 marks
    // an engine that was not asked at all.
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"engine": "Lycos", "result": "found", "position": 52, "depth": 100, "reason": ""},
        {"engine": "WebCrawler", "result": "not found", "position": null, "depth": 100,
         "reason": ""},
        {"engine": "Brave", "result": "found", "position": 7, "depth": 100, "reason": ""},
        {"engine": "SerpApi", "result": "could not check", "position": null, "depth": 0,
         "reason": "the setting SerpApiKey is empty; set it on the Options tab or with torvane settings SerpApiKey VALUE"}
    ])");
    EXPECT_EQ(document["engines"], expected) << document.dump(2);
    // The files are written as without --json.
    EXPECT_NE(dir.read("base/r.txt").find("\r\nLycos                 52\r\n"), std::string::npos);

    // A failure that ends the check: the engines never reached are "not checked", exit 1.
    engines.queue(Id::InfoSeek, test::status(500));
    const auto ended = rank({"--engines", "InfoSeek,Yahoo,Brave", "--json"});
    EXPECT_EQ(ended.exitCode, 1);
    const nlohmann::json stopped = nlohmann::json::parse(ended.out)["engines"];
    // Has to stop the test on a wrong size: indexing a const array past its end is undefined in
    // this JSON library.
    ASSERT_EQ(stopped.size(), 3u) << stopped.dump(2);
    EXPECT_EQ(stopped[0]["result"], "could not check");
    EXPECT_EQ(stopped[0]["reason"], "151: 500 Internal Server Error");
    // Brave is a defined engine and Yahoo a built-in one, so the end of the check holds for both
    // kinds.
    for (const int i : {1, 2}) {
        EXPECT_EQ(stopped[i]["result"], "not checked");
        EXPECT_EQ(stopped[i]["position"], nullptr);
        EXPECT_EQ(stopped[i]["reason"], "the check ended before this engine");
    }
}

TEST_F(RankCommandTest, HistoryWithNoRowsIsAnEmptyAnswerAndANote) {
    // rank() would add --site and --phrase, which filter the history; here each call states its
    // own filters.
    const auto history = [this](std::vector<std::string> more) {
        std::vector<std::string> args = {"rank", "history"};
        args.insert(args.end(), more.begin(), more.end());
        return test::runTorvane(args, base(), environment());
    };
    // Before any check: no database at all.
    auto none = history({});
    // No rows is an answer, not an error. The note goes to standard error, so a script reading
    // standard output gets nothing, or an empty array with --json.
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(none.err.starts_with("torvane rank history: no rows: no rank check has been "
                                     "stored yet"))
        << none.err;
    EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1);
    EXPECT_EQ(nlohmann::json::parse(history({"--json"}).out), nlohmann::json::array());
    // Asking for the history must not create the database as a side effect.
    EXPECT_FALSE(std::filesystem::exists(base() / "reports/rankhistory.sqlite"));

    // A filter that matches nothing.
    siteOn(Id::Lycos, 0, 3);
    // This check stores the row that the queries below filter; without it they would test the
    // empty history again.
    ASSERT_EQ(rank({"--engines", "Lycos"}).exitCode, 0);
    const auto unmatched = history({"--site", "nowhere.example", "--csv"});
    EXPECT_EQ(unmatched.exitCode, 0);
    // The CSV heading is printed even without rows, so a reader of the file still finds its
    // columns.
    EXPECT_EQ(unmatched.out, "time,site,phrase,engine,result,position,depth,reason\n");
    EXPECT_EQ(unmatched.err, "torvane rank history: no rows match.\n");
    // The engine filter ignores case, and the row shows the engine's own spelling.
    const auto matched = history({"--engine", "lycos"});
    EXPECT_EQ(matched.exitCode, 0);
    EXPECT_NE(matched.out.find("  Lycos  3\n"), std::string::npos) << matched.out;
    EXPECT_EQ(matched.err, "");
}
