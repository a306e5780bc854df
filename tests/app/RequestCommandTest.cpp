/*
 * Runs the built program's request command in a child process and checks the request it prints for
 * an engine and a site: method, address, body and engine address, a line each. A test writes
 * definition files into the base directory, the fixture saves a profile named Site there, and the
 * child combines the two. Hand-written definitions pin down how the files are read, the shipped
 * ones are all built once, and failures are told apart by exit code: 1 when the data cannot make a
 * request, 2 for a wrong command line.
 */
#include "engines/EngineCatalogue.h"
#include "settings/SettingsStore.h"
#include "site/ProfileStore.h"
#include "submit/Templates.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace torvane;

namespace {

// The exit code stays -1 for a child that did not end by itself, as after a signal, so it cannot
// pass for one of the codes the tests expect.
struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built `torvane` in a base directory (its working directory and TORVANE_BASE_DIR),
// capturing both output streams. Its settings are
// those of base/config, not the user's.
Run runTorvane(const test::TempDir& base, std::vector<std::string> args) {
    // Kept apart from `base`, so that the captured streams do not turn up among the files the
    // program works on. It is removed on return, after both files have been read into strings.
    test::TempDir capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    // Done before the pointers are collected: inserting moves the strings, and pointers taken
    // earlier would dangle.
    args.insert(args.begin(), TORVANE_BINARY);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Files rather than pipes: the parent can wait for the child first and read afterwards,
        // with no risk of a full pipe blocking the child.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Any failure up to and including execv ends the child with 127, a code no test expects.
        // It leaves by _exit so that it does not run the exit handlers, or flush the buffered
        // output, that it inherited from the test process.
        if (out < 0 || err < 0 || ::chdir(base.path().c_str()) != 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1) != 0 ||
            ::setenv("TORVANE_BASE_DIR", base.path().c_str(), 1) != 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, capture.read("out"), capture.read("err")};
}

// The whole of standard output, in its fixed order; an empty value still keeps its line and label.
std::string fourLines(const std::string& method, const std::string& address,
                      const std::string& body, const std::string& engineAddress) {
    return "method: " + method + "\naddress: " + address + "\nbody: " + body +
           "\nengine address: " + engineAddress + "\n";
}

constexpr const char* kAddress = "http%3A%2F%2Fs.example%2F";

class RequestCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Empty title, empty first keyword, a category outside the table.
        SiteRecord site;
        site.url1 = "http://";
        site.url2 = "s.example/";
        site.email = "ann@s.example";
        // Only the second keyword is set; the first stays empty on purpose, so that its
        // replacement can be seen in the printed body.
        site.keys[1] = "two";
        site.category = "My own category";
        ProfileStore(base.path()).writeprofile("Site", site);
    }
    void define(const std::string& engine, const std::string& bytes) const {
        base.write("data/" + engine + ".tvx", bytes);
    }

    test::TempDir base;
};

} // namespace

TEST_F(RequestCommandTest, PrintsFourLinesForAProfileOrTheLastSite) {
    // [Fields] gives the engine's own name for each value of the site, so URL=url puts the address
    // into the field `url`. The query already in ACTION stays part of the address.
    define("Plain", "[SITE]\r\nACTION=http://e.example/add?x=1\r\nMETHOD=POST\r\n"
                    "URL=http://e.example/\r\n[Fields]\r\nURL=url\r\nTITLE=title\r\n"
                    "[ExtraFields]\r\nextrafields=0\r\n");
    // The profile has no title, so the body carries the placeholder "None Entered", with a plus
    // for the space.
    auto run = runTorvane(base, {"request", "Plain", "--profile", "Site"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, fourLines("POST", "http://e.example/add?x=1",
                                 std::string("url=") + kAddress + "&title=None+Entered&",
                                 "http://e.example/"));
    EXPECT_EQ(run.err, "");

    base.write("sites/last.tvx", "[LastSaved]\r\nFORWARD=https://\r\nURL=last.example\r\n"
                                 "TITLE=Last One\r\n");
    // Without --profile the site is the last one saved. Its address is FORWARD and URL joined, and
    // no slash is added at the end.
    run = runTorvane(base, {"request", "Plain"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              fourLines("POST", "http://e.example/add?x=1",
                        "url=https%3A%2F%2Flast.example&title=Last+One&", "http://e.example/"));
    // Nothing is written back: the placeholders live only in the printed request.
    EXPECT_EQ(base.read("sites/last.tvx"), "[LastSaved]\r\nFORWARD=https://\r\nURL=last.example\r\n"
                                           "TITLE=Last One\r\n");
}

// Definition files as people write them by hand.
TEST_F(RequestCommandTest, ReadsHandWrittenDefinitions) {
    const std::string site = "[SITE]\r\nACTION=http://e.example/add\r\nMETHOD=POST\r\n"
                             "URL=http://e.example/\r\n";
    // Three extra fields are defined each time, and the count in `extrafields` decides how many
    // are sent. The count works modulo 256: 256 sends none, and 258 sends two, as 2 does.
    std::string extras;
    for (int k = 1; k <= 3; ++k)
        extras += "Extra" + std::to_string(k) + "=x" + std::to_string(k) + ",v\r\n";
    // The empty first keyword is replaced by the site's address, while later empty ones stay empty
    // but keep their separators: the address, "two" and 16 empty ones, joined by a comma and a
    // space (%2C+).
    std::string keywords = std::string(kAddress) + "%2C+two";
    for (int i = 0; i < 16; ++i)
        keywords += "%2C+";
    const std::string longName(300, 'n');
    // Section and key names ignore case, and of a repeated key or section the first one counts, so
    // TITLE in a second [fields] is dropped. A blank before the equals sign makes a different key:
    // "URL =u" sets nothing, and "extrafields =1" yields to the 0 after it. A category that the
    // table lacks takes entry 0, not 99.
    const struct {
        std::string engine;
        std::string definition;
        std::string method;
        std::string address;
        std::string body;
    } cases[] = {
        {"lower case",
         "[site]\r\naction=http://e.example/add\r\nmethod=POST\r\nurl=http://e.example/\r\n"
         "[fields]\r\nurl=u\r\nemail=e\r\n[extrafields]\r\nextrafields=0\r\n",
         "POST", "http://e.example/add", std::string("u=") + kAddress + "&e=ann%40s.example&"},
        {"Mixed Case",
         "[Site]\r\nAction=http://e.example/add\r\nMethod=GET\r\nUrl=http://e.example/\r\n"
         "[FiElDs]\r\nTitle=t\r\n[ExtraFields]\r\nExtraFields=2\r\nextra1=a,1\r\nEXTRA2=b,2\r\n",
         "GET", "http://e.example/add", "t=None+Entered&a=1&b=2&"},
        {"Duplicates",
         site + "[Fields]\r\nURL=first\r\nURL=second\r\n[SITE]\r\nACTION=http://dup.example/\r\n"
                "[fields]\r\nTITLE=dropped\r\n[ExtraFields]\r\nextrafields=0\r\n[EXTRAFIELDS]\r\n"
                "extrafields=2\r\n",
         "POST", "http://e.example/add", std::string("first=") + kAddress + "&"},
        {"Blank Before Equals",
         site + "[Fields]\r\nURL =u\r\nTITLE=t\r\n[ExtraFields]\r\nextrafields =1\r\n"
                "extrafields=0\r\n",
         "POST", "http://e.example/add", "t=None+Entered&"},
        {"Long Lines",
         "[SITE]\r\nACTION=http://e.example/" + longName + "\r\nMETHOD=POST\r\n[Fields]\r\nTITLE=" +
             longName + "\r\n[ExtraFields]\r\nextrafields=0\r\n",
         "POST", "http://e.example/" + std::string(255 - 7 - 17, 'n'),
         std::string(255 - 6, 'n') + "=None+Entered&"},
        {"Extra 0", site + "[ExtraFields]\r\nextrafields=0\r\n" + extras, "POST",
         "http://e.example/add", ""},
        {"Extra 2", site + "[ExtraFields]\r\nextrafields=2\r\n" + extras, "POST",
         "http://e.example/add", "x1=v&x2=v&"},
        {"Extra 256", site + "[ExtraFields]\r\nextrafields=256\r\n" + extras, "POST",
         "http://e.example/add", ""},
        {"Extra 258", site + "[ExtraFields]\r\nextrafields=258\r\n" + extras, "POST",
         "http://e.example/add", "x1=v&x2=v&"},
        {"No Category Index",
         site + "[Fields]\r\ncategory=c\r\n[Categories]\r\n0=first\r\n99=misc\r\n"
                "[ExtraFields]\r\nextrafields=0\r\n",
         "POST", "http://e.example/add", "c=first&"},
        {"Empty First Keyword",
         site + "[Fields]\r\nKEYWORDS=k\r\n[ExtraFields]\r\nextrafields=0\r\n", "POST",
         "http://e.example/add", "k=" + keywords + "&"},
    };
    for (const auto& c : cases) {
        define(c.engine, c.definition);
        const auto run = runTorvane(base, {"request", c.engine, "--profile", "Site"});
        EXPECT_EQ(run.exitCode, 0) << c.engine << ": " << run.err;
        // That definition has no URL line in [SITE], so its engine address is printed empty.
        const std::string engineAddress = c.engine == "Long Lines" ? "" : "http://e.example/";
        EXPECT_EQ(run.out, fourLines(c.method, c.address, c.body, engineAddress)) << c.engine;
    }
}

TEST_F(RequestCommandTest, EveryShippedEngineBuildsWithTemplateHostsFromTheSettings) {
    // Works on a copy of the data folder in the source tree, so that the hosts can be replaced
    // without touching the shipped files.
    const std::filesystem::path shipped = std::filesystem::path(TORVANE_SOURCE_DIR) / "data";
    std::filesystem::copy(shipped, base / "data", std::filesystem::copy_options::recursive);
    // Point every template engine at a loopback port instead of the shipped hosts.
    std::string hosts = "[Templates]\r\nInfospace segment=seg\r\nAnzwers segment=seg\r\n";
    const auto engines = EngineCatalogue::load(base.path()).strings();
    for (const std::string& engine : engines)
        if (BuiltInTemplates::has(engine))
            hosts += engine + "=127.0.0.1:9\r\n";
    // Takes effect in the child, which reads the host table anew in each run.
    base.write("data/hosts.tvx", hosts);
    // Written to the settings file below base/config, the folder runTorvane gives the child as its
    // configuration home.
    SettingsStore(base / "config/Software/Quillon/Torvane.ini")
        .writeString(SettingsStore::kSubkey, "IndexNowKey", "0123456789abcdef");
    int templates = 0;
    for (const std::string& engine : engines) {
        const auto run = runTorvane(base, {"request", engine, "--profile", "Site"});
        EXPECT_EQ(run.exitCode, 0) << engine << ": " << run.err;
        // This body is JSON, so the address stands in it unencoded, and kAddress would not be
        // found.
        if (engine == "IndexNow") {
            EXPECT_NE(run.out.find(R"("urlList":["http://s.example/"])"), std::string::npos)
                << run.out;
        }
        if (BuiltInTemplates::has(engine)) {
            ++templates;
            // The first newline ends the method line. A match at that very place means the address
            // is on the second line and starts with the loopback host set above.
            EXPECT_EQ(run.out.find("\naddress: http://127.0.0.1:9/"), run.out.find('\n'))
                << run.out;
            EXPECT_NE(run.out.find(kAddress), std::string::npos) << run.out;
        }
    }
    // Without this count the template checks could be skipped for some engines, or for all, and
    // the test would still pass.
    EXPECT_EQ(templates, 18);
}

TEST_F(RequestCommandTest, ReportsFailuresWithExitCodes) {
    define("Bad Count", "[SITE]\r\nMETHOD=POST\r\n[ExtraFields]\r\nextrafields=lots\r\n");
    define("Fine", "[SITE]\r\nMETHOD=POST\r\n[ExtraFields]\r\nextrafields=0\r\n");
    // A last site without an address, for the case below that names no profile.
    base.write("sites/last.tvx", "[LastSaved]\r\nTITLE=no address\r\n");
    // An engine name that leads out of the data folder gets the same answer as an engine that does
    // not exist. An unknown profile name is a fault of the command line, hence 2, and the message
    // offers the nearest saved name.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err; // the start of standard error
    } cases[] = {
        {{"request", "Absent", "--profile", "Site"}, 1, "Data file for Absent missing.\n"},
        {{"request", "../sites/tvxprofiles", "--profile", "Site"},
         1,
         "Data file for ../sites/tvxprofiles missing.\n"},
        {{"request", "Fine"}, 1, "The site has no address"},
        {{"request", "Bad Count", "--profile", "Site"}, 1, "'lots' is not a valid number"},
        {{"request", "Fine", "--profile", "Sites"},
         2,
         "torvane request: no saved profile named 'Sites' (nearest: Site); torvane site list "
         "lists them.\n"},
        {{"request"}, 2, "torvane request: no engine given."},
        {{"request", "Fine", "--profile"},
         2,
         "torvane request: --profile: 1 required NAME missing"},
        {{"request", "Fine", "Other"},
         2,
         "torvane request: The following argument was not expected: Other"},
    };
    for (const auto& c : cases) {
        const auto run = runTorvane(base, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1];
        // rfind from position 0 can match only at the very start, so this checks how the message
        // begins and leaves the rest open.
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        // A failed request prints nothing on standard output, so a script cannot take part of one
        // for the whole.
        EXPECT_EQ(run.out, "");
    }
}
