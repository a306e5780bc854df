/*
 * Drives DataUpdate against an FTP test server with no real window, and checks the small name,
 * path and hosts functions directly. A fixture test puts files on the server, and often old copies
 * into data/ of a temporary folder, then calls the update. The update takes server, account and
 * paths from RecordingView's boxes and sends back displays, trace lines and file names, while
 * errors go to ScriptedHost; a test judges the run by its result, the files on disk and these two
 * records. Files and boxes must be set before the call, which returns when the update is over.
 */
#include "update/DataUpdate.h"

#include "net/CurlWait.h"
#include "site/IniFile.h"
#include "support/FtpTestServer.h"
#include "support/RawPeer.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"
#include "update/UpdateServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>

namespace torvane {
namespace {

using test::FtpTestServer;
using namespace std::chrono_literals;

// The window as the update sees it: every display, trace line and file entry is kept.
class RecordingView : public UpdateView {
public:
    UpdateDisplay display;
    std::vector<int> doneShown; // each new value of the done-counter
    std::vector<std::string> trace;
    std::vector<std::string> files;
    // Goes both ways: tests fill it as a user would, and the update writes its current paths back
    // through setBoxes.
    UpdateBoxes box;
    int closes = 0;

    void showUpdate(const UpdateDisplay& shown) override {
        // Repeats of the same count are dropped, so displays with done 0, 0, 1, 1, 2 leave 0, 1,
        // 2. The first is kept even when it is 0, and a fall back to 0 would show as a new entry.
        if (doneShown.empty() || doneShown.back() != shown.done)
            doneShown.push_back(shown.done);
        display = shown;
    }
    // FailedLogonGoesToTheTraceAndIsShownAsAFailure counts one EXCEPTION line per pass without
    // emptying the trace itself, so it relies on the update calling this for each run.
    void clearTrace() override { trace.clear(); }
    void addTrace(const std::string& line) override { trace.push_back(line); }
    void clearFileList() override { files.clear(); }
    void addFileEntry(const std::string& name) override { files.push_back(name); }
    UpdateBoxes boxes() override { return box; }
    void setBoxes(const UpdateBoxes& boxes) override { box = boxes; }
    // A counter and not a flag, so a window closed twice would be noticed; nothing is really
    // closed and the view can serve another run.
    void closeWindow() override { ++closes; }

    long count(std::string_view prefix) const {
        return std::count_if(trace.begin(), trace.end(),
                             [&](const std::string& line) { return line.starts_with(prefix); });
    }
    bool has(std::string_view line) const {
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    }
    std::string all() const {
        std::string text;
        for (const std::string& line : trace)
            text += line + "\n";
        return text;
    }
};

class DataUpdateTest : public ::testing::Test {
protected:
    // The speed is a constructor argument because the server is a member, built before the body of
    // a derived constructor could set it.
    explicit DataUpdateTest(FtpTestServer::Speed speed = FtpTestServer::Speed::Normal)
        : server(speed) {
        // The account comes from these boxes, as the fixture writes no hosts.tvx. They are filled
        // before shown(), once all members exist.
        view.box.server = server.address();
        view.box.user = FtpTestServer::kUser;
        view.box.password = FtpTestServer::kPassword;
        update.shown();
    }

    std::string local(std::string_view name) const {
        return base.read("data/" + std::string(name));
    }
    bool exists(std::string_view name) const {
        return std::filesystem::exists(base / "data" / name);
    }
    // Files in data/ other than the ones named: a temporary file left behind, say.
    std::vector<std::string> dataFiles() const {
        // Throws when data/ does not exist, so tests that may end without the folder use exists().
        // Sorted because a folder is iterated in no fixed order; expected lists must follow byte
        // order, where "Alta Vista.tvx" comes before "custeng.tvx".
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(base / "data"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FtpTestServer server;
    test::TempDir base;
    test::ScriptedHost host;
    RecordingView view;
    // Declared last: it is given the folder, host and view, so they must be built before it and
    // outlive it.
    DataUpdate update{base.path(), host, view};
};

TEST_F(DataUpdateTest, DownloadsEveryListedFileOverOneSessionAndLogsOff) {
    server.put("Alta Vista.tvx", "[SITE]\r\nACTION=http://new.example/\r\n");
    server.put("sites.tvx", "Alta Vista\r\nExcite\r\n");
    server.put("tvversion.tvx", "[VERSION]\r\nversion=2.10\r\n");
    base.write("data/sites.tvx", "old list\r\n");
    base.write("data/custeng.tvx", "My Engine\r\n");

    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Completed) << view.all();

    EXPECT_EQ(local("Alta Vista.tvx"), "[SITE]\r\nACTION=http://new.example/\r\n");
    EXPECT_EQ(local("sites.tvx"), "Alta Vista\r\nExcite\r\n");
    EXPECT_EQ(local("tvversion.tvx"), "[VERSION]\r\nversion=2.10\r\n");
    EXPECT_EQ(local("custeng.tvx"), "My Engine\r\n") << "a file the server does not list stays";
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"Alta Vista.tvx", "custeng.tvx", "sites.tvx",
                                                     "tvversion.tvx"}));

    // The trace: its two first lines, the dialogue with the password masked, one logon for the
    // whole update, each transfer, and the logoff.
    ASSERT_GE(view.trace.size(), 2u);
    EXPECT_EQ(view.trace[0], "Loading Winsock");
    EXPECT_TRUE(view.trace[1].starts_with("libcurl/") && view.trace[1].ends_with(": Running"))
        << view.trace[1];
    EXPECT_EQ(view.count("CLIENT: USER torvane"), 1) << view.all();
    EXPECT_TRUE(view.has("CLIENT: PASS ****"));
    EXPECT_EQ(view.all().find(FtpTestServer::kPassword), std::string::npos);
    EXPECT_TRUE(view.has("SERVER: 220 Torvane test FTP server ready."));
    EXPECT_EQ(view.count("CLIENT: NLST"), 1);
    EXPECT_EQ(view.count("CLIENT: RETR "), 3);
    EXPECT_TRUE(view.has("CLIENT: RETR Alta Vista.tvx"));
    EXPECT_GT(view.count("INFO: "), 0);
    EXPECT_EQ(view.count("TRANSFER BEGIN."), 3);
    // sites.tvx is the 20-byte file: 10 + 2 for "Alta Vista" and its line end, 6 + 2 for "Excite".
    // The other two have 36 and 25 bytes.
    EXPECT_TRUE(view.has("TRANSFER: 20 Bytes")) << view.all();
    EXPECT_EQ(view.count("TRANSFER END."), 3);
    EXPECT_TRUE(view.has("CLIENT: QUIT"));
    EXPECT_EQ(view.count("EXCEPTION: "), 0);
    // libcurl's remarks are kept, but none that shows one of its memory addresses.
    const std::regex address("0x[0-9a-fA-F]{6,}");
    for (const std::string& line : view.trace)
        EXPECT_FALSE(std::regex_search(line, address)) << line;

    EXPECT_EQ(view.files,
              (std::vector<std::string>{"Alta Vista.tvx", "sites.tvx", "tvversion.tvx"}));
    EXPECT_EQ(view.box.remotePath, "/");
    EXPECT_EQ(view.box.remoteFile, "tvversion.tvx");
    EXPECT_EQ(view.box.localFile, "data/tvversion.tvx");

    EXPECT_EQ(view.doneShown, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(view.display.heading, "Datafile Update Complete");
    EXPECT_EQ(view.display.total, 3);
    EXPECT_EQ(view.display.barMaximum, 3);
    EXPECT_EQ(view.display.barPosition, 3);
    EXPECT_FALSE(view.display.fileNameShown);
    EXPECT_FALSE(view.display.startEnabled);
    EXPECT_EQ(view.display.closeCaption, "Close");
    EXPECT_FALSE(view.display.working);
    EXPECT_EQ(view.closes, 1);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(DataUpdateTest, EmptyListingDownloadsNothingAndCompletes) {
    // Nothing was put on the server, so 0 of 0 must still end as complete, with a logoff. A
    // completed logon() closes the window, while a failed one leaves it open, as the failed
    // download test checks.
    EXPECT_EQ(update.logon(), DataUpdate::Ending::Completed) << view.all();
    EXPECT_TRUE(view.files.empty());
    EXPECT_EQ(view.display.done, 0);
    EXPECT_EQ(view.display.total, 0);
    EXPECT_EQ(view.display.heading, "Datafile Update Complete");
    EXPECT_TRUE(view.has("CLIENT: QUIT"));
    EXPECT_EQ(view.closes, 1);
}

// A failed logon is a failed update: the trace says why, and so does a message box, and the
// window does not claim the update complete.
TEST_F(DataUpdateTest, FailedLogonGoesToTheTraceAndIsShownAsAFailure) {
    server.put("sites.tvx", "new\r\n");
    struct Case {
        const char* what;
        std::string server;
        const char* password;
        const char* exception; // the start of the EXCEPTION line
    };
    for (const Case& c : {Case{"wrong password", server.address(), "wrong", "EXCEPTION: 67: "},
                          Case{"no server", "", FtpTestServer::kPassword,
                               "EXCEPTION: 152: No server specified."}}) {
        SCOPED_TRACE(c.what);
        view.box.server = c.server;
        view.box.password = c.password;
        view.closes = 0;
        host.errors.clear();
        EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Failed);
        EXPECT_EQ(view.count("EXCEPTION: "), 1) << view.all();
        EXPECT_EQ(view.count(c.exception), 1) << view.all();
        EXPECT_TRUE(view.files.empty());
        EXPECT_FALSE(exists("sites.tvx"));
        EXPECT_EQ(view.display.total, 0);
        EXPECT_EQ(view.display.heading, "Torvane Datafile Update");
        EXPECT_EQ(view.closes, 1);
        ASSERT_EQ(host.errors.size(), 1u);
        // "EXCEPTION: " is 11 characters long, so substr(11) leaves "67: " and the message must
        // start "The data update failed: 67: ".
        EXPECT_TRUE(host.errors[0].starts_with("The data update failed: " +
                                               std::string(c.exception).substr(11)))
            << host.errors[0];
    }
}

// A server that takes the connection and then says nothing is given up after the program's stall
// time, as a stalled transfer is, or at the transfer deadline when there is no stall limit, so an
// update left alone does not wait for ever.
TEST_F(DataUpdateTest, AServerThatNeverAnswersIsGivenUpAfterTheStallTimeOrTheDeadline) {
    const TransferLimits saved = transferLimits();
    TransferLimits stall;
    stall.stall = 1s;
    TransferLimits deadline;
    // Zero turns the stall limit off, leaving the deadline to end the wait.
    deadline.stall = 0s;
    deadline.deadline = 1s;
    const std::vector<std::pair<TransferLimits, std::string>> cases = {
        {stall, "EXCEPTION: 28: "},
        {deadline, "EXCEPTION: 28: Not finished within the transfer deadline of 1 second"},
    };
    for (const auto& [limits, error] : cases) {
        SCOPED_TRACE(error);
        view.trace.clear();
        setTransferLimits(limits);
        test::SilentListener silent;
        view.box.server = "127.0.0.1:" + std::to_string(silent.port());
        DataUpdate quick(base.path(), host, view);

        const auto started = std::chrono::steady_clock::now();
        const DataUpdate::Ending ending = quick.startUpdate();
        const auto took = std::chrono::steady_clock::now() - started;
        // Put back before the checks, so that no outcome of them can leave later tests with a one
        // second limit.
        setTransferLimits(saved);

        EXPECT_EQ(ending, DataUpdate::Ending::Failed);
        // Both cases end with number 28; the longer text of the second shows that the deadline was
        // what ended it.
        EXPECT_EQ(view.count(error), 1) << view.all();
        // The lower bound shows that the run really waited and did not fail at once; 900 ms leaves
        // a little slack below the one second limit.
        EXPECT_GE(took, 900ms);
        EXPECT_LT(took, 10s);
        EXPECT_NE(view.display.heading, "Datafile Update Complete");
    }
}

TEST_F(DataUpdateTest, FailedDownloadIsShownStopsTheUpdateAndKeepsEarlierFiles) {
    // The names put the failure in the middle: a.tvx has arrived before it, and c.tvx must not
    // arrive after it.
    server.put("a.tvx", "new a\r\n");
    server.put("broken.tvx", std::string(200000, 'x'));
    server.put("c.tvx", "new c\r\n");
    base.write("data/broken.tvx", "old broken\r\n");

    // From "Start Update" the window closes; from the manual panel's Logon it stays.
    for (const bool fromStart : {true, false}) {
        SCOPED_TRACE(fromStart ? "Start Update" : "Logon");
        view.closes = 0;
        host.errors.clear();
        const auto ending = fromStart ? update.startUpdate() : update.logon();
        EXPECT_EQ(ending, DataUpdate::Ending::Failed) << view.all();
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_NE(host.errors[0].find("18: "), std::string::npos) << host.errors[0];
        EXPECT_EQ(local("a.tvx"), "new a\r\n");
        EXPECT_EQ(local("broken.tvx"), "old broken\r\n");
        EXPECT_FALSE(exists("c.tvx"));
        EXPECT_EQ(dataFiles(), (std::vector<std::string>{"a.tvx", "broken.tvx"}));
        EXPECT_FALSE(view.has("CLIENT: QUIT")) << "no logoff after a failed download";
        // a.tvx alone counts; the file that failed does not, unlike an entry that is refused or
        // skipped.
        EXPECT_EQ(view.display.done, 1);
        EXPECT_EQ(view.closes, fromStart ? 1 : 0);
        EXPECT_FALSE(view.display.working);
    }
}

TEST_F(DataUpdateTest, EntriesThatAreNotPlainFileNamesAreNotDownloaded) {
    server.put("good.tvx", "good\r\n");
    server.put("back\\slash.tvx", "not wanted\r\n");
    // None of these may reach the disk or be asked for from the server: the single RETR below is
    // for good.tvx.
    server.listAlso({"..", "../escape.tvx", "sub/inner.tvx", "c:drive.tvx", "bell\a.tvx"});

    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Completed) << view.all();
    EXPECT_EQ(local("good.tvx"), "good\r\n");
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"good.tvx"});
    EXPECT_FALSE(std::filesystem::exists(base / "escape.tvx"));
    // A control byte is shown as an escape, \a as \x07, while the backslash of back\slash.tvx is
    // shown as it is.
    for (const char* line : {"Not downloaded: \"..\" is not a plain file name",
                             "Not downloaded: \"../escape.tvx\" is not a plain file name",
                             "Not downloaded: \"sub/inner.tvx\" is not a plain file name",
                             "Not downloaded: \"c:drive.tvx\" is not a plain file name",
                             "Not downloaded: \"bell\\x07.tvx\" is not a plain file name",
                             "Not downloaded: \"back\\slash.tvx\" is not a plain file name"})
        EXPECT_TRUE(view.has(line)) << line << "\n" << view.all();
    EXPECT_EQ(view.count("CLIENT: RETR "), 1);
    // Seven entries: good.tvx, back\slash.tvx and the five from listAlso.
    EXPECT_EQ(view.display.done, 7) << "refused entries still count as handled";
    EXPECT_EQ(view.display.total, 7);
}

// hosts.tvx names the update server itself: a server (or whoever answers in its place) that
// serves one of its own must not move the next update to another host or account. Its other
// sections are engine data like any other.
TEST_F(DataUpdateTest, ADownloadedHostsFileKeepsTheLocalUpdateAccount) {
    // Two update sections, in different letter case and apart from each other, so dropping one
    // exact [Update] section would not be enough.
    const std::string hostile = "[update]\r\nHost=evil.example:2121\r\nUser=evil\r\n"
                                "Password=stolen\r\n\r\n[Templates]\r\nLycos=new.lycos.example\r\n"
                                "\r\n[UPDATE]\r\nHost=second.evil.example\r\n";
    server.put("hosts.tvx", hostile);
    // Host appears twice and the first counts: the host read back below must be server.address(),
    // not ignored.example.
    const std::string ours =
        "[Templates]\r\nLycos=www.lycos.com\r\n\r\n[Update]\r\nHost=" + server.address() +
        "\r\nHost=ignored.example\r\nUser=" + FtpTestServer::kUser + "\r\nPassword=\r\n\r\n";
    for (const bool localAccount : {true, false}) {
        SCOPED_TRACE(localAccount ? "local [Update]" : "no local [Update]");
        // In the second pass the local file has no account, yet the update connects, as it takes
        // its server from the boxes.
        base.write("data/hosts.tvx",
                   localAccount ? ours : std::string("[Templates]\r\nLycos=old\r\n"));
        EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Completed) << view.all();

        // Reads the account again from the file just written. Without a local one it must be
        // empty, not the server's.
        const UpdateServer account = UpdateServer::read(base.path());
        EXPECT_EQ(account.host, localAccount ? server.address() : "");
        EXPECT_EQ(account.user, localAccount ? FtpTestServer::kUser : "");
        EXPECT_EQ(account.password, "");
        const std::string written = local("hosts.tvx");
        EXPECT_EQ(written.find("evil"), std::string::npos) << written;
        EXPECT_EQ(written.find("stolen"), std::string::npos) << written;
        EXPECT_EQ(IniFile(base / "data/hosts.tvx").readString("Templates", "Lycos", ""),
                  "new.lycos.example");
    }
}

TEST(UpdateAccount, AHostsFileWithoutAnAccountOnEitherSideIsTakenAsItCame) {
    // Equal bytes show that the text is not written out in another form when there is no account
    // to keep. The first call has no local text at all, the second a local text without an
    // [Update] section.
    const std::string bytes = "[Templates]\r\nLycos=x\r\n"; // not even in written form
    EXPECT_EQ(keepLocalUpdateAccount(bytes, std::nullopt), bytes);
    EXPECT_EQ(keepLocalUpdateAccount(bytes, std::string("[Other]\r\na=b\r\n")), bytes);
}

// A name as long as a file's can be is fetched; a longer one, which no file here can have, is
// passed over and the files after it still come.
TEST_F(DataUpdateTest, LongNamesAreFetchedAndNamesTooLongForAFileAreSkipped) {
    // 251 + 4 = 255 bytes, the longest name common Linux file systems take, so a temporary name
    // made by adding to it would fail. The other is 296 + 4 = 300.
    const std::string longest = std::string(251, 'a') + ".tvx";
    const std::string tooLong = std::string(296, 'b') + ".tvx";
    server.put(longest, "longest\r\n");
    server.put("c.tvx", "c\r\n");
    server.listAlso({tooLong});

    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Completed) << view.all();
    EXPECT_EQ(local(longest), "longest\r\n");
    EXPECT_EQ(local("c.tvx"), "c\r\n");
    EXPECT_TRUE(view.has("Not downloaded: \"" + tooLong + "\" is too long for a file name here"))
        << view.all();
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{longest, "c.tvx"}));
    EXPECT_TRUE(host.errors.empty());
}

TEST(PlainFileName, AcceptsOnlyOneNameInsideTheFolder) {
    // Dots are refused as the whole names . and .. alone; inside or in front of a name they pass.
    for (const char* good : {"sites.tvx", "Alta Vista.tvx", "a..b", ".hidden", "x~"})
        EXPECT_TRUE(isPlainFileName(good)) << good;
    // The length 5 keeps the NUL inside the string; built from the literal alone it would end at
    // "nul", a good name.
    const std::vector<std::string> bad = {
        "", ".", "..", "a/b", "/abs", "a\\b", "c:x", std::string("nul\0x", 5), "tab\tx", "\x7f"};
    for (const std::string& name : bad)
        EXPECT_FALSE(isPlainFileName(name)) << printable(name);
}

TEST_F(DataUpdateTest, ListingOfMoreThanTheLimitIsRefusedWhole) {
    server.put("sites.tvx", "new\r\n");
    std::vector<std::string> names;
    // With sites.tvx this makes 10001 entries, one over the limit, the smallest listing that must
    // be refused.
    for (size_t i = 0; i < DataUpdate::kMaxListing; ++i)
        names.push_back("engine" + std::to_string(i) + ".tvx");
    server.listAlso(names);

    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Failed);
    EXPECT_TRUE(view.has("EXCEPTION: 154: The listing holds more than 10000 entries"))
        << view.trace.back();
    EXPECT_TRUE(view.files.empty());
    EXPECT_TRUE(update.fileList().empty());
    EXPECT_EQ(view.display.total, 0);
    EXPECT_FALSE(exists("sites.tvx"));
}

TEST_F(DataUpdateTest, FileLargerThanTheLimitIsNotWrittenAndTheUpdateGoesOn) {
    // One byte over 10 * 1024 * 1024 = 10485760. Too large a file is passed over with a trace line
    // and no message box, where a broken transfer ends the update.
    server.put("big.tvx", std::string(DataUpdate::kMaxFileSize + 1, 'b'));
    server.put("small.tvx", "small\r\n");
    base.write("data/big.tvx", "old big\r\n");

    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Completed) << view.all();
    EXPECT_TRUE(view.has("Not downloaded: \"big.tvx\": File larger than 10485760 bytes"))
        << view.all();
    EXPECT_EQ(local("big.tvx"), "old big\r\n");
    EXPECT_EQ(local("small.tvx"), "small\r\n");
    EXPECT_TRUE(host.errors.empty());
}

// A folder in the listing is no file to fetch: the server refuses it (550), and the update passes
// it over and goes on, as it does a file too large.
TEST_F(DataUpdateTest, AListedFolderIsPassedOverAndTheNextFileStillComes) {
    server.put("a-folder/inner.tvx", "not here\r\n");
    server.put("b.tvx", "b\r\n");

    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Completed) << view.all();
    EXPECT_TRUE(view.has("Not downloaded: \"a-folder\": The file does not exist")) << view.all();
    EXPECT_EQ(local("b.tvx"), "b\r\n");
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"b.tvx"});
    EXPECT_EQ(view.display.done, 2);
    EXPECT_TRUE(host.errors.empty());
}

// UpdateTls=require: a server that does not offer TLS never hears the user name or password.
TEST_F(DataUpdateTest, RequiredTlsRefusesAServerWithoutItBeforeTheLogon) {
    server.put("sites.tvx", "new\r\n");
    // AUTH TLS is sent and turned down, and the run must stop there: USER and PASS would otherwise
    // go out in the open.
    update.setTlsRequired(true);
    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Failed);
    EXPECT_TRUE(view.has("CLIENT: AUTH TLS")) << view.all();
    EXPECT_EQ(view.count("CLIENT: USER"), 0) << view.all();
    EXPECT_EQ(view.count("CLIENT: PASS"), 0);
    EXPECT_FALSE(exists("sites.tvx"));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("UpdateTls=require"), std::string::npos) << host.errors[0];
}

// With TLS, both in try and in require, the data connections are protected too: PROT P is asked
// for and granted before any of them opens. (The test server's own TLS data connections fail
// against this libcurl, so the dialogue is what is checked, not the files.)
TEST(DataUpdateTls, ALogonOverTlsProtectsTheDataConnectionsToo) {
    FtpTestServer server(FtpTestServer::Speed::Normal, FtpTestServer::Security::Tls);
    ::setenv("CURL_CA_BUNDLE", server.certificate().c_str(), 1);
    for (const bool required : {false, true}) {
        SCOPED_TRACE(required ? "require" : "try");
        test::TempDir base;
        test::ScriptedHost host;
        RecordingView view;
        view.box.server = server.address();
        view.box.user = FtpTestServer::kUser;
        view.box.password = FtpTestServer::kPassword;
        DataUpdate update(base.path(), host, view);
        update.setTlsRequired(required);
        update.startUpdate();
        // Gives the line's index, or the trace size when it is absent, so a missing line on the
        // left side of a comparison makes it fail.
        const auto at = [&](std::string_view line) {
            return std::find(view.trace.begin(), view.trace.end(), line) - view.trace.begin();
        };
        EXPECT_LT(at("SERVER: 234 AUTH SSL successful."), at("CLIENT: USER torvane")) << view.all();
        EXPECT_LT(at("CLIENT: USER torvane"), at("CLIENT: PROT P"));
        EXPECT_LT(at("CLIENT: PROT P"), at("SERVER: 200 Protection set to Private"));
        EXPECT_LT(at("SERVER: 200 Protection set to Private"), at("CLIENT: EPSV"));
        // EPSV stood on the right so far, where a missing line passes; this check proves that it
        // is there.
        EXPECT_LT(at("CLIENT: EPSV"), static_cast<long>(view.trace.size()));
    }
    ::unsetenv("CURL_CA_BUNDLE");
}

TEST_F(DataUpdateTest, ManualPanelChangesDirectoryListsAndDownloads) {
    server.put("pub/new/engine.tvx", "from pub/new\r\n");
    server.put("top.tvx", "top\r\n");

    view.box.remotePath = "/pub";
    view.box.remoteFile = "new";
    update.changeDirectory();
    EXPECT_TRUE(view.has("CLIENT: CWD /pub/new")) << view.all();
    EXPECT_EQ(view.box.remotePath, "/pub/new");
    EXPECT_EQ(view.box.remoteFile, "");
    EXPECT_EQ(view.files, std::vector<std::string>{"engine.tvx"});

    update.setTransferMode(TransferMode::Ascii);
    view.box.remoteFile = "engine.tvx";
    view.box.localFile = "data\\engine.tvx";
    std::filesystem::create_directories(base / "data");
    update.download();
    // errors[0] is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    // The bytes are equal although the transfer was in ASCII mode: the line ends are not doubled
    // or cut.
    EXPECT_EQ(local("engine.tvx"), "from pub/new\r\n");
    EXPECT_TRUE(view.has("CLIENT: TYPE A")) << view.all();

    // A directory the server does not have: the error goes to the trace, the path stays.
    view.box.remoteFile = "missing";
    update.changeDirectory();
    // A directory change that fails leaves path and file list as they were, so the panel still
    // shows the folder it is in.
    EXPECT_EQ(view.count("ERR:9: "), 1) << view.all();
    EXPECT_EQ(view.box.remotePath, "/pub/new");
    EXPECT_EQ(view.files, std::vector<std::string>{"engine.tvx"});
}

TEST(RemotePath, JoinsAreMadeOnePath) {
    // A .. removes the part before it, /pub/.. giving /, and stops at the root. A relative path
    // stays relative, so a leading .. has nothing to remove and is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"/pub/new", "/pub/new"},
        {"/pub/", "/pub"},
        {"//pub//new/", "/pub/new"},
        {"/", "/"},
        {"/pub/..", "/"},
        {"/..", "/"},
        {"/pub/./new", "/pub/new"},
        {"pub/new", "pub/new"},
        {"/", "/"},
        {"", ""},
        {"../up", "../up"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(normaliseRemotePath(path), expected) << path;
}

// The same fixture with the server slowed down, so that a download is still running when cancel()
// comes.
class SlowDataUpdateTest : public DataUpdateTest {
protected:
    SlowDataUpdateTest() : DataUpdateTest(FtpTestServer::Speed::Slow) {}
};

TEST_F(SlowDataUpdateTest, CancelAbandonsTheDownloadAtOnceAndKeepsTheOldFile) {
    server.put("a-slow.tvx", std::string(1024 * 1024, 's')); // half a minute at the slow speed
    server.put("b-later.tvx", "later\r\n");
    base.write("data/a-slow.tvx", "old slow\r\n");
    // The TRANSFER lines stay in the trace, so without this flag a later round of event handling
    // would cancel again.
    bool cancelled = false;
    // Called while startUpdate() is still running, so cancel() comes from inside the call it ends,
    // as a click would.
    host.onProcessEvents = [&] {
        if (!cancelled && view.count("TRANSFER: ") > 0) {
            cancelled = true;
            update.cancel();
        }
    };

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(update.startUpdate(), DataUpdate::Ending::Cancelled) << view.all();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    EXPECT_EQ(local("a-slow.tvx"), "old slow\r\n");
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"a-slow.tvx"}) << "no half file left";
    EXPECT_FALSE(view.has("CLIENT: RETR b-later.tvx"));
    EXPECT_FALSE(view.has("TRANSFER END."));
    EXPECT_EQ(view.display.heading, "Torvane Datafile Update");
    EXPECT_EQ(view.display.done, 0);
    // Two files were listed, yet the total is 0: a cancel puts the display back to its start,
    // where a failed download keeps its count.
    EXPECT_EQ(view.display.total, 0);
    EXPECT_FALSE(view.display.fileNameShown);
    EXPECT_EQ(view.closes, 1);
    EXPECT_TRUE(host.errors.empty());
}

} // namespace
} // namespace torvane
