// The command line as a whole: parsing, help and usage errors of every command, as a table of
// command lines run against the built program.

#include "site/ProfileStore.h"
#include "site/SiteFields.h"
#include "support/ChildProcess.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

using namespace torvane;

namespace {

// One row of a table: the arguments after the program's name, the exit status, and text to look
// for in each stream. An empty out or err list checks nothing about that stream; it does not
// demand that the stream is empty. Rows are written as brace lists, so the order of the fields
// matters.
struct CommandLineCase {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> out; // fragments of standard output, in order
    std::vector<std::string> err; // fragments of standard error, in order
};

// Gives each test its own folder tree, a current site and a loopback server that plays the
// engines. The rows of one table share these, so a row sees what the rows before it saved, renamed
// or deleted. Tests that compare a whole stream call run; the others go through check or checkIn.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SiteRecord site;
        site.url1 = "http://";
        site.url2 = "www.example.com/";
        site.title = "Example";
        site.updateUrl();
        ProfileStore(base()).writeLastSite(site);
        url = site.url;
    }

    // Engines of the catalogue on the loopback server: each name's answer is the path's.
    void engines(const std::vector<std::pair<std::string, std::string>>& nameAndPath) const {
        // The index names one engine per line, and each engine has a definition file of the same
        // name beside it whose ACTION leads to the test server.
        std::string index;
        for (const auto& [name, path] : nameAndPath) {
            index += name + "\r\n";
            dir.write("base/data/" + name + ".tvx",
                      "[SITE]\r\nACTION=" + server.url(path) +
                          "\r\nMETHOD=POST\r\nURL=http://engine.example/\r\n[Fields]\r\n"
                          "URL=url\r\n[ExtraFields]\r\nextrafields=0\r\n");
        }
        dir.write("base/data/sites.tvx", index);
    }

    // The program's base directory, one level below dir so that the config home, a separate shell
    // folder and other bases can stand beside it.
    std::filesystem::path base() const { return dir / "base"; }
    // Runs a single command outside a table and returns its whole output. The config home lies
    // inside dir, so the settings of whoever runs the tests stay out of it.
    test::CommandResult run(const std::vector<std::string>& args) const {
        return test::runTorvane(args, base(), {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    }
    // Runs the rows with base() as the working directory too, so a relative --out file lands there
    // and is read back as "base/a.htm".
    void check(const std::vector<CommandLineCase>& cases) const { checkIn(base(), {}, cases); }
    // The cases run from `cwd` with these environment variables (TORVANE_BASE_DIR is `cwd`
    // unless given).
    void checkIn(const std::filesystem::path& cwd, std::map<std::string, std::string> environment,
                 const std::vector<CommandLineCase>& cases) const {
        // emplace leaves a value that is already in the map alone, so a caller can give a config
        // home of its own.
        environment.emplace("XDG_CONFIG_HOME", (dir / "config").string());
        // The working directory must exist before a child can start in it, and callers pass
        // folders such as "shell" that nothing has made yet.
        std::filesystem::create_directories(cwd);
        for (const CommandLineCase& c : cases) {
            // Joined without quotes, as a label for failures only; the child gets the arguments
            // separately.
            std::string line;
            for (const std::string& arg : c.args)
                line += " " + arg;
            // All rows share the assertions below, so without this a failure would not say which
            // command line it came from.
            SCOPED_TRACE("torvane" + line);
            const auto result = test::runTorvane(c.args, cwd, environment);
            // Both streams go into the failure message, since an unexpected status is usually
            // explained by one of them.
            EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
            // Each search starts where the previous fragment was found, not behind it, so the
            // order is checked but two fragments may overlap. After a miss, at is npos and the
            // later fragments of that stream miss as well: the first failure is the one to read.
            size_t at = 0;
            for (const std::string& fragment : c.out) {
                at = result.out.find(fragment, at);
                EXPECT_NE(at, std::string::npos) << fragment << " in:\n" << result.out;
            }
            // Standard error is searched from its own beginning; nothing is checked about how the
            // two streams interleave.
            at = 0;
            for (const std::string& fragment : c.err) {
                at = result.err.find(fragment, at);
                EXPECT_NE(at, std::string::npos) << fragment << " in:\n" << result.err;
            }
        }
    }

    test::TempDir dir;
    // Keeps the requests it received, which lets a test prove that a refused command sent nothing.
    test::HttpTestServer server;
    // The current site's address, for --site arguments.
    std::string url;
};

// Each command is asked for its help in both spellings, "indexnow key --help" and "help indexnow
// key", and both must give the same parts in the same order. The list is kept by hand, so a new
// command is covered only once it is added here.
TEST_F(CommandLineTest, HelpOfEveryCommand) {
    const std::vector<std::vector<std::string>> commands = {{"submit"},
                                                            {"rank"},
                                                            {"page"},
                                                            {"import"},
                                                            {"update"},
                                                            {"settings"},
                                                            {"request"},
                                                            {"check-site"},
                                                            {"indexnow", "key"},
                                                            {"indexnow"},
                                                            {"indexnow", "check"},
                                                            {"indexnow", "submit"},
                                                            {"site"},
                                                            {"site", "list"},
                                                            {"site", "show"},
                                                            {"site", "new"},
                                                            {"site", "set"},
                                                            {"site", "use"},
                                                            {"site", "rename"},
                                                            {"site", "delete"},
                                                            {"site", "export"},
                                                            {"batch"},
                                                            {"batch", "list"},
                                                            {"batch", "show"},
                                                            {"batch", "save"},
                                                            {"batch", "delete"}};
    std::vector<CommandLineCase> cases;
    for (const auto& command : commands) {
        // The words joined by spaces, "indexnow key", as the usage line and the example show them.
        std::string name;
        for (const std::string& word : command)
            name += (name.empty() ? "" : " ") + word;
        std::vector<std::string> help = command;
        help.push_back("--help");
        std::vector<std::string> helpCommand = {"help"};
        helpCommand.insert(helpCommand.end(), command.begin(), command.end());
        for (const auto& args : {help, helpCommand})
            cases.push_back({args,
                             0,
                             {"Usage: torvane " + name, "Options:", "-h,--help", "Exit status:\n",
                              "  0  ", "  2  a wrong command line", "Example:\n  torvane " + name},
                             {}});
    }
    check(cases);
}

// First the fragments of the general help and the version, then the help once more, line by line,
// for its width.
TEST_F(CommandLineTest, TheListOfCommandsFitsEightyColumns) {
    check({{{"--help"},
            0,
            {"Usage: torvane [--base-dir DIR] COMMAND", "Commands:\n", "  check-site  ",
             "  submit  "},
            {}},
           {{"help"}, 0, {"Commands:\n"}, {}},
           {{"--version"}, 0, {"Torvane " TORVANE_VERSION "\n"}, {}}});
    // The table only looks for fragments, so the text is fetched again to measure every line.
    std::istringstream help(run({"--help"}).out);
    int commandLines = 0;
    for (std::string line; std::getline(help, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        // Counts lines indented by exactly two spaces that are neither options nor sample command
        // lines: "  submit  ..." counts, while "   more text", "  --help" and "  torvane submit"
        // do not.
        commandLines += line.starts_with("  ") && !line.starts_with("   ") &&
                        !line.starts_with("  -") && !line.starts_with("  torvane");
    }
    // Shows that the listing was really there: with empty output the loop would have had nothing
    // to measure and the test would pass.
    EXPECT_GE(commandLines, 10);
}

// A wrong command line ends with status 2 and explains itself on standard error, first the
// offending argument and then the usage line of the command it was given to. The rows cover
// unknown commands and options, a missing value, a stray or missing argument and two options that
// exclude each other.
TEST_F(CommandLineTest, UsageErrorsNameTheArgumentWithTheUsageLine) {
    check({
        {{"nothing"}, 2, {}, {"torvane: unknown command 'nothing'"}},
        {{"--bogus"}, 2, {}, {"--bogus", "Usage: torvane "}},
        {{"submit", "--bogus"}, 2, {}, {"torvane submit: ", "--bogus", "\nUsage: torvane submit "}},
        {{"submit", "--site"}, 2, {}, {"--site", "Usage: torvane submit"}},
        {{"submit", "--site", "x", "stray"}, 2, {}, {"stray", "Usage: torvane submit"}},
        {{"rank", "--depth"}, 2, {}, {"--depth", "Usage: torvane rank"}},
        {{"request", "Plain", "extra"}, 2, {}, {"extra", "Usage: torvane request"}},
        {{"request"}, 2, {}, {"no engine given.", "Usage: torvane request"}},
        {{"page", "--forward", "--no-forward", "--out", "x.htm"}, 2, {}, {"Usage: torvane page"}},
        {{"update", "now"}, 2, {}, {"now", "Usage: torvane update"}},
        {{"settings", "a", "b", "c"}, 2, {}, {"c", "Usage: torvane settings"}},
        {{"indexnow"}, 2, {}, {"say key, check or submit.", "Usage: torvane indexnow key"}},
        {{"indexnow", "submit", "--colour", "x"},
         2,
         {},
         {"--colour", "Usage: torvane indexnow submit"}},
        {{"help", "nothing"}, 2, {}, {"there is no command 'nothing'", "Usage: torvane help"}},
    });
}

// Options take their value after a space or after "=". A plain argument is not split that way:
// "GoldName=x" is looked up whole as the name of a setting and refused.
TEST_F(CommandLineTest, OptionValuesWithOrWithoutEquals) {
    check({
        {{"page", "--out=a.htm", "--link=http://www.example.com/"}, 0, {"a.htm"}, {}},
        {{"page", "--out", "b.htm", "--link", "http://www.example.com/"}, 0, {"b.htm"}, {}},
        {{"settings", "GoldName=x"}, 2, {}, {"no setting named 'GoldName=x'"}},
    });
    // The link's presence shows that the value after "=" reached the page, not just that a file
    // was made.
    EXPECT_NE(dir.read("base/a.htm").find("http://www.example.com/"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(base() / "b.htm"));
}

// One wrong name refuses the whole command, even when other names in the list are right. --engines
// may be repeated, and its lists are split at commas with the spaces around a name ignored.
TEST_F(CommandLineTest, EngineNamesAreCheckedBeforeAnythingIsSent) {
    // These two names are the catalogue for submit. "acmesearch" lacks only the space of "Acme
    // Search", a distance of 1, and so gets a hint; "Zzz" is allowed 2 edits, needs 4 to become
    // "beta", and gets none. The rank row knows Alta Vista and Yahoo, which are not written here,
    // so its names come from another list.
    engines({{"Acme Search", "/ok"}, {"Beta", "/missing"}});
    check({
        {{"submit", "--site", url, "--engines", "acmesearch, Zzz ,beta"},
         2,
         {},
         {"torvane submit: no engines named 'acmesearch' (nearest: Acme Search), 'Zzz'; nothing "
          "was sent.\nUsage: torvane submit"}},
        {{"submit", "--engines", "Acme Search", "--engines", "Bta"},
         2,
         {},
         {"no engine named 'Bta' (nearest: Beta)"}},
        {{"rank", "--site", "x", "--phrase", "y", "--engines", "Lycos,Altavista, yahooo"},
         2,
         {},
         {"no engine named 'Altavista' (nearest: Alta Vista), 'yahooo' (nearest: Yahoo)"}},
    });
    // Covers the rows that also named existing engines: those must not have been sent to either.
    EXPECT_TRUE(server.requests().empty());
}

// 0 only when every engine took every site; a failure does not stop the run.
TEST_F(CommandLineTest, ExitStatusOfARunThatSends) {
    // The path decides the outcome: /ok is taken as a success, /missing is answered with 404. Beta
    // stands between two working engines, so Gamma's line shows that the run went on after the
    // failure.
    engines({{"Acme Search", "/ok"}, {"Beta", "/missing"}, {"Gamma", "/ok"}});
    // Has an address but no PROFILE line, and the import row below expects that nothing in it can
    // be submitted.
    dir.write("base/batch/noprofile.ini", "[Torvane Profile]\r\nFORWARD=http://\r\nURL=x/\r\n");
    // Names match whatever their letter case. The second row asks for Gamma first, yet Acme Search
    // is reported first: the engines run in the catalogue's order, not in the order typed.
    check({
        {{"submit", "--site", url, "--engines", " acme search ,BETA,gamma"},
         1,
         {"Submitted: Acme Search\n", "Failed: Beta: 151: 404 Not Found\n", "Submitted: Gamma\n",
          "Submission Complete.\n"},
         {}},
        {{"submit", "--site", url, "--engines", "Gamma,Acme Search"},
         0,
         {"Submitted: Acme Search\nSubmitted: Gamma\nSubmission Complete.\n"},
         {}},
        {{"import", "--submit", "all", "noprofile.ini"},
         1,
         {},
         {"torvane import: no site to submit"}},
    });
    // Three engines in the first row and two in the second; the one answered with 404 counts as
    // well, and the import row adds none.
    EXPECT_EQ(server.requests().size(), 5u);
}

// A bad value is refused with status 2 when it is set, with a message that says what the setting
// takes.
TEST_F(CommandLineTest, SettingsRefuseWhatTheProgramWouldRefuseLater) {
    // "bad key!" has the 8 characters a key needs and fails only for its space and "!", while an
    // empty key is accepted in spite of that minimum. A port may be given in hexadecimal: 0x1F90
    // is 8080, within range, and the next row, with the name in lower case, reads it back exactly
    // as typed. That row depends on the one before it.
    check({
        {{"settings", "IndexNowKey", "bad key!"},
         2,
         {},
         {"torvane settings: IndexNowKey takes 8 to 128 characters of a-z, A-Z, 0-9 and -"}},
        {{"settings", "ProxyPort", "70000"},
         2,
         {},
         {"torvane settings: ProxyPort takes a port number from 0 to 65535.\n"}},
        {{"settings", "ProxyPort", "-1"}, 2, {}, {"ProxyPort takes a port number"}},
        {{"settings", "ProxyPort", "0x1F90"}, 0, {}, {}},
        {{"settings", "proxyport"}, 0, {"0x1F90\n"}, {}},
        {{"settings", "IndexNowKey", "0123456789abcdef"}, 0, {}, {}},
        {{"settings", "IndexNowKey", ""}, 0, {}, {}},
    });
}

// The base directory comes from --base-dir, else from TORVANE_BASE_DIR, else from a folder in the
// data home. The parts below try these in turn and end with a base directory that holds no data.
TEST_F(CommandLineTest, BaseDirectoryFromOptionEnvironmentOrDataHome) {
    // Two base directories that differ in the site's title, so the title in a page tells which one
    // was used.
    for (const char* name : {"OptionSite", "EnvSite"}) {
        SiteRecord site;
        site.url2 = "www.example.com/";
        site.title = name;
        ProfileStore(dir / name).writeLastSite(site);
    }
    const std::string option = (dir / "OptionSite").string();
    // The working directory of every command here. It is not a base directory itself, so anything
    // of the program's data that turns up in it is misplaced.
    const std::filesystem::path shell = dir / "shell";
    // The environment names EnvSite for all three rows. The first two override it with the option,
    // once before the command and once after its arguments, and the third leaves the choice to the
    // environment.
    checkIn(shell, {{"TORVANE_BASE_DIR", (dir / "EnvSite").string()}},
            {
                {{"--base-dir", option, "page", "--out", "a.htm", "--link", "http://x/"},
                 0,
                 {"a.htm"},
                 {}},
                {{"page", "--out=b.htm", "--link", "http://x/", "--base-dir=" + option},
                 0,
                 {"b.htm"},
                 {}},
                {{"page", "--out", "c.htm", "--link", "http://x/"}, 0, {"c.htm"}, {}},
            });
    // File arguments are the shell's; the base directory chose the site.
    EXPECT_NE(dir.read("shell/a.htm").find("<TITLE>OptionSite</TITLE>"), std::string::npos);
    // Here the option came last on the line and was joined with "=".
    EXPECT_NE(dir.read("shell/b.htm").find("<TITLE>OptionSite</TITLE>"), std::string::npos);
    // Without the option the environment's directory supplied the site.
    EXPECT_NE(dir.read("shell/c.htm").find("<TITLE>EnvSite</TITLE>"), std::string::npos);

    // Neither given: the data home's folder, laid out from the installed data on first use, and
    // only by a command that uses it.
    const std::filesystem::path laidOut = dir / "xdg/torvane";
    // The variable is set but empty, which counts as not given; left out of the map, it would be
    // filled in with the working directory. Neither settings nor completion needs the base
    // directory, so neither may create it.
    checkIn(shell, {{"TORVANE_BASE_DIR", ""}, {"XDG_DATA_HOME", (dir / "xdg").string()}},
            {{{"settings", "GoldName"}, 0, {}, {}}, {{"completion", "bash"}, 0, {}, {}}});
    // Has to be checked before the next command, which does create the folder.
    EXPECT_FALSE(std::filesystem::exists(laidOut));
    // The command fails because the new folder has no site yet, but by then it has laid the folder
    // out, which is what the next lines look at.
    checkIn(shell, {{"TORVANE_BASE_DIR", ""}, {"XDG_DATA_HOME", (dir / "xdg").string()}},
            {{{"request", "IndexNow"}, 1, {}, {"The site has no address"}}});
    for (const char* part :
         {"data/sites.tvx", "data/IndexNow.tvx", "data/help", "sites", "reports", "batch"})
        EXPECT_TRUE(std::filesystem::exists(laidOut / part)) << part;
    // The data belongs in the data home, not in the folder the command was started from.
    EXPECT_FALSE(std::filesystem::exists(shell / "data"));

    // A base directory without data says where it looked and what to do, in one line.
    const std::string empty = (dir / "empty").string();
    // The folder exists but has no data in it, so the message is about the missing engine data and
    // not about a missing folder.
    std::filesystem::create_directories(empty);
    checkIn(
        shell, {},
        {{{"--base-dir", empty, "submit", "--all"},
          1,
          {},
          {"torvane: no engine data in " + empty + "/data; copy the installed data there (cp -R ",
           "~/.local/share/torvane"}}});
    // Run directly, because the number of lines needs the whole of standard error and a table only
    // finds fragments.
    const auto result = test::runTorvane(
        {"--base-dir", empty, "rank", "--all", "--site", "x", "--phrase", "y"}, shell);
    EXPECT_EQ(result.exitCode, 1);
    // One newline means one line: no usage text follows, since the command line itself was right.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// Two kinds of path from one working directory: the program's own files go to the base directory,
// while a file named on the command line is looked for from the shell's folder first.
TEST_F(CommandLineTest, ErrorLogInTheBaseAndImportFilesFromTheShell) {
    // An engine that always fails, so that the submit row has something to log.
    engines({{"Beta", "/missing"}});
    dir.write("base/error.log", "Torvane Error Log...\r\n");
    // Stands under the working directory and is imported by its relative path. The file written
    // next is in the base's batch folder and is imported by its bare name.
    dir.write("shell/sites/one.ini", "[Torvane Profile]\r\nPROFILE=Imported\r\n"
                                     "FORWARD=http://\r\nURL=imported.example/\r\n");
    dir.write("base/batch/two.ini", "[Torvane Profile]\r\nPROFILE=Batch\r\n");
    // The base has to be given here because the commands run in another folder, which would
    // otherwise be taken as the base.
    checkIn(dir / "shell", {{"TORVANE_BASE_DIR", base().string()}},
            {
                {{"submit", "--site", url, "--engines", "Beta"}, 1, {"Failed: Beta: "}, {}},
                {{"import", "sites/one.ini"}, 0, {"Batch Diretcory profiles"}, {}},
                {{"import", "two.ini"}, 0, {"Batch Diretcory profiles"}, {}},
                {{"import", "nothere.ini"},
                 2,
                 {},
                 {"'nothere.ini' is neither a file nor a file of the batch folder."}},
            });
    // The failure was added to the log in the base; the check after it makes sure that no second
    // log was started in the working directory.
    EXPECT_NE(dir.read("base/error.log").find("Site Name: Beta"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "shell/error.log"));
    EXPECT_EQ(ProfileStore(base()).readprofile("Imported").record.url, "http://imported.example/");
    // Both imports ended up in the one store, in the order they were made.
    EXPECT_EQ(ProfileStore(base()).names(), (std::vector<std::string>{"Imported", "Batch"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "shell/sites/one.ini")); // read, not moved
}

// Only the current site may go without a saved profile: another address would be sent with its
// data. The command refuses before anything is sent.
TEST_F(CommandLineTest, ASiteWithoutAProfileIsNotSentWithAnothersData) {
    // The engine itself would accept a submission, so the missing requests below can only come
    // from the refusal.
    engines({{"Acme Search", "/ok"}});
    SiteRecord saved;
    saved.url1 = "http://";
    saved.url2 = "saved.example/";
    saved.updateUrl();
    ProfileStore(base()).save("Saved", saved);
    // Both rows pair an address that could be sent alone with one that cannot, and the whole
    // command is refused. The status is 1, not 2, because the command line is well formed.
    check({
        {{"submit", "--site", "http://other.example/", "--site", url, "--engines", "Acme Search"},
         1,
         {},
         {"torvane submit: no saved profile for http://other.example/: it would be sent with "
          "another site's data; nothing was sent.\n"}},
        // Once the saved site is loaded, the current site is no longer on the tab.
        {{"submit", "--site", "http://saved.example/", "--site", url, "--engines", "Acme Search"},
         1,
         {},
         {"no saved profile for http://www.example.com/"}},
    });
    // Must stay before the last check, which does send.
    EXPECT_TRUE(server.requests().empty());
    // The counterpart: the saved site alone goes through, so the refusals above were not caused by
    // the engine or by the profile.
    check({{{"submit", "--site", "http://saved.example/", "--engines", "Acme Search"},
            0,
            {"Submitted: Acme Search\n"},
            {}}});
}

// What a run prints and where: results on standard output, the summary on standard error, and with
// --quiet nothing but the failures.
TEST_F(CommandLineTest, RunOutputNamesSitesEndsWithASummaryAndQuietLeavesFailures) {
    engines({{"Acme Search", "/ok"}, {"Beta", "/missing"}});
    for (const char* host : {"saved.example/", "other.example/"}) {
        SiteRecord saved;
        saved.url1 = "http://";
        saved.url2 = host;
        saved.updateUrl();
        // Named after its host, so each of the two addresses has a profile and neither is refused.
        ProfileStore(base()).save(host, saved);
    }
    const auto two = run({"submit", "--site", "http://saved.example/", "--site",
                          "http://other.example/", "--engines", "Acme Search"});
    EXPECT_EQ(two.exitCode, 0) << two.err;
    // Compared whole, so any extra line fails. With two sites each result begins with the address;
    // with one site, as in the quiet run below, it does not.
    EXPECT_EQ(two.out, "http://other.example/: Submitted: Acme Search\n"
                       "http://saved.example/: Submitted: Acme Search\nSubmission Complete.\n");
    // No prompt to connect, no progress line on a pipe: the summary alone.
    EXPECT_TRUE(two.err.starts_with("2 submitted, 0 failed, 0 skipped; 2 sites; ")) << two.err;
    // Only the beginning of the summary is fixed above, so the count of newlines is what rules out
    // further output.
    EXPECT_EQ(std::count(two.err.begin(), two.err.end(), '\n'), 1) << two.err;

    // One engine succeeds and one fails, to show that --quiet drops the success but keeps the
    // failure.
    const auto quiet = run(
        {"submit", "--quiet", "--site", "http://saved.example/", "--engines", "Acme Search,Beta"});
    // Less output does not change the status: a failed engine still makes it 1.
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.out, "Failed: Beta: 151: 404 Not Found\n");
    // The summary is silenced as well, so a scheduled run that succeeds would print nothing.
    EXPECT_EQ(quiet.err, "");
}

// The scripts list subcommands and options per command. Some fragments end in the closing quote
// and so fix the whole list: an option added to submit or to "site new" has to be added here too.
// The one for "indexnow submit" stays open at its end. The keys must also appear in this order.
TEST_F(CommandLineTest, CompletionScriptsComeFromTheCommandsThemselves) {
    check({
        {{"completion", "bash"},
         0,
         {"[\"torvane\"]=\"batch check-site completion import indexnow ",
          "[\"torvane indexnow submit\"]=\"--help --url",
          "[\"torvane site\"]=\"list show new set use rename delete export --help\"",
          "[\"torvane site new\"]=\"--help --url --title --description --category --keyword "
          "--field\"",
          "[\"torvane submit\"]=\"--help --site --list --engines --major --all --profile --quiet "
          "--json\"",
          "complete -o filenames -F _torvane torvane\n"},
         {}},
        {{"completion", "zsh"},
         0,
         {"#compdef torvane\n", "'torvane page' '--help --out --link"},
         {}},
        {{"completion", "fish"}, 2, {}, {"completion is made for bash or zsh."}},
    });
    // The script works in bash: the words after "torvane indexnow" are its subcommands.
    if (std::system("command -v bash >/dev/null") == 0) {
        // Bash normally sets COMP_WORDS and COMP_CWORD before it calls a completion function. Here
        // they are set by hand, with index 2 pointing at the half-typed "s", and the words offered
        // go one per line into a file, since the function answers through an array and not through
        // its output.
        dir.write("complete.sh", run({"completion", "bash"}).out +
                                     "COMP_WORDS=(torvane indexnow s); COMP_CWORD=2; _torvane; "
                                     "printf '%s\\n' \"${COMPREPLY[@]}\" > " +
                                     (dir / "said").string() + "\n");
        // An assertion that stops the test, since the files read next are of no use if the script
        // did not run. Bash's complaints go to a file so that they can be checked as well.
        ASSERT_EQ(std::system(
                      ("bash " + (dir / "complete.sh").string() + " 2>" + (dir / "errors").string())
                          .c_str()),
                  0);
        // Compares the first seven characters, which are "submit" and its newline. Of key, check
        // and submit only submit begins with "s".
        EXPECT_EQ(dir.read("said").substr(0, 7), "submit\n");
        // A script can have the right answer and still print warnings, which a user would see in
        // the middle of typing.
        EXPECT_EQ(dir.read("errors"), "");
    }
}

// The profile store from the command line: the window's files, checked names, fields and
// categories, and the nearest names for a typo.
TEST_F(CommandLineTest, SitesOnTheCommandLine) {
    // A category is checked against the list in the base, so the real list is copied there from
    // the source tree before any site is made.
    std::filesystem::create_directories(base() / "data");
    std::filesystem::copy_file(std::filesystem::path(TORVANE_SOURCE_DIR) / "data/categories.tvx",
                               base() / "data/categories.tvx",
                               std::filesystem::copy_options::overwrite_existing);
    check({
        {{"site", "list"}, 0, {}, {"No saved sites; torvane site new NAME --url URL saves one.\n"}},
        {{"site", "new", "Shop", "--url", "https://shop.example/", "--title", "Shoes", "--category",
          "business => general", "--keyword", "boots", "--keyword", "red shoes", "--field",
          "Zip=12345", "--description", "Shoes for all"},
         0,
         {"Saved Shop: https://shop.example/\n"},
         {}},
        {{"site", "new", "shop", "--url", "x.example/"},
         1,
         {},
         {"torvane site: there is already a profile named 'Shop'"}},
        {{"site", "new", "Two", "--url", "two.example/", "--category", "Busines"},
         2,
         {},
         {"'Busines' is not a category of data/categories.tvx (nearest: Business => General;",
          "Usage: torvane site new NAME"}},
        {{"site", "new", "Two", "--url", "two.example/", "--field", "tittle=x"},
         2,
         {},
         {"no field named 'tittle' (nearest: TITLE)"}},
        {{"site", "new", "Two", "--url", "https://"},
         2,
         {},
         {"You must at least have a web site entered to save."}},
        {{"site", "new", "Two", "--url", "two.example/"},
         0,
         {"Saved Two: http://two.example/\n"},
         {}},
        {{"site", "set", "two", "title", "Second", "site"}, 0, {"Saved Two\n"}, {}},
        {{"site", "set", "Two", "KEY1", std::string(251, 'k')},
         2,
         {},
         {"KEY1 takes at most 250 characters."}},
        {{"site", "set", "Tow", "title", "x"},
         2,
         {},
         {"no saved profile named 'Tow' (nearest: Two); torvane site list lists them."}},
        {{"site", "list"}, 0, {"Shop  https://shop.example/\nTwo   http://two.example/\n"}, {}},
        {{"site", "show", "shop"},
         0,
         {"PROFILE   Shop\nFORWARD   https://\nURL       shop.example/\nTITLE     Shoes\n"
          "DESC      Shoes for all \nCATEGORY  Business => General\nKEY1      boots\n"
          "KEY2      red shoes\n",
          "ZIP       12345\n", "LASTRUN   Last Submission: Unknown\n"},
         {}},
        {{"site", "use", "Two"}, 0, {"The current site is Two: http://two.example/\n"}, {}},
        {{"site", "show"},
         0,
         {"FORWARD   http://\nURL       two.example/\nTITLE     Second site\n"},
         {}},
        {{"site", "set", "Two", "DESC", "A second site"}, 0, {"Saved Two, the current site\n"}, {}},
        {{"site", "show"}, 0, {"DESC      A second site \n"}, {}},
        {{"site", "rename", "Two", "Shop"}, 1, {}, {"already a profile named 'Shop'"}},
        {{"site", "rename", "Two", "Second"}, 0, {}, {}},
        {{"site", "delete", "Shop"}, 0, {"Deleted Shop\n"}, {}},
        {{"site", "list"}, 0, {"Second  http://two.example/\n"}, {}},
        {{"site", "bogus"}, 2, {}, {"torvane site: ", "bogus", "Usage: torvane site list"}},
    });
    // The window's files, in its formats.
    const ProfileStore store(base());
    // Reads the result through the store itself, not through the command's own listing. The
    // renamed profile is the only one left, under its new name with its old address and title.
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Second"}));
    EXPECT_EQ(store.urls(), (std::vector<std::string>{"http://two.example/"}));
    EXPECT_EQ(store.profileforurl("http://two.example/"), "Second");
    EXPECT_EQ(store.readprofile("Second").record.title, "Second site");
    // "site set" had changed the profile while it was the current site, so both copies must hold
    // the new description.
    EXPECT_EQ(store.readLastSite(), store.readprofile("Second").record); // as loading it leaves it

    // The documented JSON shapes.
    const auto list = nlohmann::json::parse(run({"site", "list", "--json"}).out);
    // Compared as parsed values, so neither spacing nor the order of the keys matters.
    EXPECT_EQ(list,
              nlohmann::json::parse(R"([{"name": "Second", "webPage": "http://two.example/"}])"));
    const auto shown = nlohmann::json::parse(run({"site", "show", "Second", "--json"}).out);
    EXPECT_EQ(shown["profile"], "Second");
    EXPECT_EQ(shown["webPage"], "http://two.example/");
    EXPECT_EQ(shown["lastRun"], "Last Submission: Unknown");
    // The number of fields a site shows; it changes when a field is added or removed.
    EXPECT_EQ(shown["fields"].size(), 33u);
    // A field without a value is still listed, as an empty string.
    EXPECT_EQ(shown["fields"]["key18"], "");
    // No e-mail address was given when the site was made, so it has the store's default.
    EXPECT_EQ(shown["fields"]["email"], ProfileStore::kDefaultEmail);
    const auto current = nlohmann::json::parse(run({"site", "show", "--json"}).out);
    // Without a name the command shows the current site, which has no profile name or last run of
    // its own even when its data equals a saved profile.
    EXPECT_TRUE(current["profile"].is_null() && current["lastRun"].is_null());
}

// Export writes the import file format: importing it saves the same profile, here after a
// delete and in a new base directory.
TEST_F(CommandLineTest, ExportedSitesImportAsTheSameProfile) {
    // The values are chosen to be hard on a text format: a byte above 127 that is not valid UTF-8
    // by itself, a line break inside a description, and a high-numbered keyword.
    SiteRecord site;
    site.url1 = "https://";
    site.url2 = "caf\xE9.example/";
    site.title = "Caf\xE9";
    site.desc = "one\r\ntwo";
    // Counted from zero, so this is KEY18; a loop that stopped too early would lose it.
    site.keys[17] = "last";
    site.category = "Miscellaneous";
    site.updateUrl();
    ProfileStore(base()).save("Caf\xE9", site);
    // Adds the LASTRUN entry, the one part that the comparison below has to leave out.
    ProfileStore(base()).stamplastrun("Caf\xE9", "12/17/2026");
    // The profile file as it stands before the delete. What the import writes later must equal
    // this text up to LASTRUN, followed by the blank line that ends the profile.
    const std::string before = dir.read("base/sites/tvxprofiles.tvx");

    // The delete in the middle matters: the import then has to build the profile from the file
    // alone and cannot lean on what was already saved.
    check({{{"site", "export", "Caf\xE9", "--out", "cafe.ini"}, 0, {}, {"Wrote cafe.ini"}},
           {{"site", "delete", "Caf\xE9"}, 0, {}, {}},
           {{"import", "cafe.ini"}, 0, {}, {}}});
    // Everything but the last submission, which an import does not carry.
    EXPECT_EQ(dir.read("base/sites/tvxprofiles.tvx"),
              before.substr(0, before.find("LASTRUN")) + "\r\n");
    // Without --out the same bytes go to standard output, and the profile that was imported
    // exports exactly like the first one.
    EXPECT_EQ(run({"site", "export", "Caf\xE9"}).out, dir.read("base/cafe.ini"));

    // The file is only there so that its folder exists: the second base directory starts with a
    // sites folder and no profiles.
    dir.write("elsewhere/sites/.keep", "");
    // Started in the first base but told to use the second, with the file named by its full path,
    // so the two directories cannot be confused.
    EXPECT_EQ(test::runTorvane({"--base-dir", (dir / "elsewhere").string(), "import",
                                (base() / "cafe.ini").string()},
                               base())
                  .exitCode,
              0);
    // Compares the records and not the files, so that every field counts but the layout on the
    // disk does not.
    EXPECT_EQ(ProfileStore(dir / "elsewhere").readprofile("Caf\xE9").record,
              ProfileStore(base()).readprofile("Caf\xE9").record);

    // A category outside the list is imported as it is, with a warning that says what engines get.
    std::filesystem::create_directories(base() / "data");
    // Imported from the batch folder by its bare name. "Shoes" is not an entry of the category
    // list.
    dir.write("base/batch/odd.ini",
              "[Torvane Profile]\r\nPROFILE=Odd\r\nURL=odd.example/\r\nCATEGORY=Shoes\r\n");
    // Copied only now, so the imports above ran without a category list in this base.
    std::filesystem::copy_file(std::filesystem::path(TORVANE_SOURCE_DIR) / "data/categories.tvx",
                               base() / "data/categories.tvx",
                               std::filesystem::copy_options::overwrite_existing);
    // The status stays 0, because an unknown category is worth a warning and no more.
    check({{{"import", "odd.ini"},
            0,
            {},
            {"torvane import: warning: ",
             "odd.ini: CATEGORY \"Shoes\" is not one of "
             "data/categories.tvx; the engines receive the category of the site submitted "
             "before it"}}});
}

// --profile: the saved site instead of the current one, an unknown name refused with the nearest.
TEST_F(CommandLineTest, ProfileOptionChoosesASavedSite) {
    // One working engine, so a submission that goes through leaves exactly one request to look at.
    engines({{"Acme Search", "/ok"}});
    SiteRecord saved;
    saved.url1 = "http://";
    saved.url2 = "saved.example/";
    saved.title = "Saved Title";
    saved.updateUrl();
    // Differs from the current site in both address and title, so each output shows which of the
    // two was used.
    ProfileStore(base()).save("Saved", saved);
    std::vector<CommandLineCase> cases;
    // args is a copy, because the option is appended to it below.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"submit", "--engines", "Acme Search"},
                                               {"request", "Acme Search"},
                                               {"page", "--out", "x.htm"},
                                               {"rank", "--phrase", "p", "--all"},
                                               {"indexnow", "submit"}}) {
        // "saaved" is one letter away from "Saved", near enough for a hint. Every command that
        // takes --profile must refuse it in the same words.
        args.insert(args.end(), {"--profile", "saaved"});
        cases.push_back({args,
                         2,
                         {},
                         {"no saved profile named 'saaved' (nearest: Saved); torvane site list "
                          "lists them.\nUsage: torvane " +
                          args[0]}});
    }
    // Given in lower case: the name of a saved profile is found whatever its case.
    cases.push_back({{"submit", "--engines", "Acme Search", "--profile", "saved"},
                     0,
                     {"Submitted: Acme Search\n"},
                     {}});
    // Prints the request built from the saved site instead of sending it, as the count of requests
    // below confirms.
    cases.push_back({{"request", "Acme Search", "--profile", "Saved"}, 0, {"saved.example"}, {}});
    cases.push_back(
        {{"page", "--out", "saved.htm", "--link", "http://x/", "--profile", "Saved"}, 0, {}, {}});
    // Both options would choose the site, so giving them together is a usage error.
    cases.push_back({{"rank", "--site", "x", "--profile", "Saved", "--phrase", "p", "--all"},
                     2,
                     {},
                     {"--site excludes --profile"}});
    check(cases);
    // Only the accepted submit sends. This stops the test on a wrong count, because the next line
    // reads the first request and there might be none.
    ASSERT_EQ(server.requests().size(), 1u);
    // The request carries the chosen profile's address, although the current site is another one.
    EXPECT_NE(server.requests()[0].body.find("saved.example"), std::string::npos);
    EXPECT_NE(dir.read("base/saved.htm").find("<TITLE>Saved Title</TITLE>"), std::string::npos);
}

// Batch lists from the command line, in the Submit tab's files: sorted, each address once; a typo
// is refused with the nearest name.
TEST_F(CommandLineTest, BatchListsOnTheCommandLine) {
    // Four addresses are given and one of them twice, so three are saved. They are shown sorted,
    // with the capital A before the small b. Addresses without a profile are warned about on
    // standard error, but the list is saved all the same. The rows depend on their order: Weekly
    // has to exist for the nearest-name hint, and after the delete it is unknown again.
    check({
        {{"batch", "list"}, 0, {}, {"No batch lists; torvane batch save NAME URL... saves one.\n"}},
        {{"batch", "save", "Weekly", "http://b.example/", "http://A.example/", "http://b.example/",
          url},
         0,
         {"Saved Weekly: 3 sites\n"},
         {"no saved profile for http://A.example/", "no saved profile for http://b.example/"}},
        {{"batch", "save", "a/b", "http://b.example/"}, 2, {}, {"A batch list name cannot"}},
        {{"batch", "list"}, 0, {"Weekly\n"}, {}},
        {{"batch", "show", "weekly"},
         0,
         {"http://A.example/\nhttp://b.example/\nhttp://www.example.com/\n"},
         {}},
        {{"batch", "show", "Wekly"},
         2,
         {},
         {"no batch list named 'Wekly' (nearest: Weekly); torvane batch list lists them.\n"
          "Usage: torvane batch show NAME"}},
        {{"batch", "delete", "Weekly"}, 0, {"Deleted Weekly\n"}, {}},
        {{"batch", "show", "Weekly"}, 2, {}, {"no batch list named 'Weekly'"}},
    });
    // Deleting the last list leaves the index in place but empty.
    EXPECT_EQ(dir.read("base/sites/tvxbatch.tvx"), "");
    // Each list also has a file of its own, which must go together with its entry in the index.
    EXPECT_FALSE(std::filesystem::exists(base() / "sites/Weekly.tvb"));
}

} // namespace
