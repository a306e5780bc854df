/*
 * Checks how settings travel between AppSettings and the ini file: defaults for what is missing,
 * the order and spelling of written lines, the reading of numbers and flags, and the values that
 * are refused. Most tests write raw bytes or save a filled AppSettings, then load and compare, so
 * both directions are covered. Further tests turn the time settings into transfer limits, find the
 * default path from the environment, and store the custom message, which has its own file.
 */
#include "settings/SettingsStore.h"
#include "net/CurlWait.h"
#include "settings/CustomMessage.h"
#include "settings/SettingFields.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <tuple>

using namespace torvane;

namespace {

// The members depend on each other in the order of declaration: the folder gives the path, and the
// path gives the store. The file does not exist until a test writes it.
class SettingsStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path file = dir / "config/Software/Quillon/Torvane.ini";
    SettingsStore store{file};

    // Bypasses the store, so tests can begin with files that it would not write itself, such as
    // odd capitals, repeated names or values that are not numbers.
    void writeFile(std::string_view bytes) const {
        dir.write("config/Software/Quillon/Torvane.ini", bytes);
    }
    std::string fileBytes() const { return dir.read("config/Software/Quillon/Torvane.ini"); }
};

// Each value set here differs from its default, so a field that is forgotten in saving or loading
// cannot go unnoticed. A new setting should be added here too. The daily limits of the rank
// engines are left out and have their own test.
AppSettings everyValueChanged() {
    AppSettings s;
    s.goldName = "Acme Promotions";
    s.goldUrl = "http://acme.test/";
    s.proxy = true;
    s.proxyServer = "proxy.acme.test";
    s.proxyPort = "3128";
    s.autoMail = true;
    s.autoHtml = true;
    s.autoText = true;
    s.pbForward = true;
    s.smtpServer = "mail.acme.test";
    s.emailAddr = "me@acme.test";
    s.emailFrom = "Me";
    s.emailSubject = "Weekly";
    s.wavSubmission = true;
    s.wavSiteRun = true;
    s.wavComplete = true;
    s.wavFailure = true;
    s.submissionWav = "/sounds/sub.wav";
    s.siteRunWav = "/sounds/site.wav";
    s.completeWav = "/sounds/done.wav";
    s.failureWav = "/sounds/fail.wav";
    s.requestTimeout = "45";
    s.transferDeadline = "900";
    s.updateTls = "require";
    s.indexNowKey = "5f2b0c8e9a7d4e1f";
    s.indexNowKeyLocation = "/keys/5f2b0c8e9a7d4e1f.txt";
    s.parallelRequests = "8";
    s.smtpSecurity = "starttls";
    s.smtpUser = "me@acme.test";
    // The "=" inside the value shows that a line is divided at its first "=" only.
    s.smtpPassword = "se=cret";
    s.searxngInstance = "http://searx.acme.test/";
    s.braveSearchKey = "brave-token";
    s.serpApiKey = "serp-key";
    return s;
}

} // namespace

TEST_F(SettingsStoreTest, FirstStartGivesTheDefaultsAndWritesNothing) {
    const AppSettings loaded = store.load();
    EXPECT_EQ(loaded, AppSettings{});
    EXPECT_EQ(loaded.goldName, "Torvane");
    EXPECT_EQ(loaded.proxyPort, "80");
    EXPECT_EQ(loaded.emailFrom, "Torvane by Quillon");
    EXPECT_EQ(loaded.emailSubject, "Torvane Report");
    EXPECT_FALSE(loaded.proxy);
    // Loading alone must not create the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SettingsStoreTest, SaveWritesEveryValueInOrderAndLoadReadsThemBack) {
    const AppSettings saved = everyValueChanged();
    store.save(saved);
    EXPECT_EQ(store.load(), saved);
    // Compares the whole file, so the order, the spelling of the names, the 1 for a set flag and
    // the blank line at the end are all fixed.
    EXPECT_EQ(fileBytes(), "[init]\r\n"
                           "GoldName=Acme Promotions\r\n"
                           "GoldURL=http://acme.test/\r\n"
                           "Proxy=1\r\n"
                           "ProxyServer=proxy.acme.test\r\n"
                           "ProxyPort=3128\r\n"
                           "AutoMail=1\r\n"
                           "AutoHTML=1\r\n"
                           "AutoText=1\r\n"
                           "PBForward=1\r\n"
                           "SMTPServer=mail.acme.test\r\n"
                           "EMAILaddr=me@acme.test\r\n"
                           "EMAILFrom=Me\r\n"
                           "EMAILSubject=Weekly\r\n"
                           "WAVSubmission=1\r\n"
                           "WAVSiteRun=1\r\n"
                           "WAVComplete=1\r\n"
                           "WAVFailure=1\r\n"
                           "SubmissionWAV=/sounds/sub.wav\r\n"
                           "SiteRunWAV=/sounds/site.wav\r\n"
                           "CompleteWAV=/sounds/done.wav\r\n"
                           "FailureWAV=/sounds/fail.wav\r\n"
                           "RequestTimeout=45\r\n"
                           "TransferDeadline=900\r\n"
                           "UpdateTls=require\r\n"
                           "ParallelRequests=8\r\n"
                           "IndexNowKey=5f2b0c8e9a7d4e1f\r\n"
                           "IndexNowKeyLocation=/keys/5f2b0c8e9a7d4e1f.txt\r\n"
                           "SmtpSecurity=starttls\r\n"
                           "SmtpUser=me@acme.test\r\n"
                           "SmtpPassword=se=cret\r\n"
                           "SearXNGInstance=http://searx.acme.test/\r\n"
                           "BraveSearchKey=brave-token\r\n"
                           "SerpApiKey=serp-key\r\n"
                           "\r\n");

    // Unchanged defaults are written too, and flags go back to 0.
    store.save(AppSettings{});
    // Proves that the earlier values were really replaced, since the file held changed ones before
    // this save.
    EXPECT_EQ(store.load(), AppSettings{});
    const std::string bytes = fileBytes();
    // The line ends on both sides make each search match a complete line and not part of a longer
    // one.
    EXPECT_NE(bytes.find("\r\nProxy=0\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nProxyServer=\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nEMAILFrom=Torvane by Quillon\r\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, NamesMatchWithoutCaseAndSaveReplacesTheLinesInPlace) {
    // The section and the names are in mixed capitals, one name is unknown to the program, and a
    // second section repeats GoldName with another value.
    writeFile("[INIT]\r\ngoldname=Written by hand\r\nPROXY=1\r\nautohtml=1\r\nExtra=kept\r\n"
              "[other]\r\nGoldName=not ours\r\n");
    const AppSettings loaded = store.load();
    EXPECT_EQ(loaded.goldName, "Written by hand");
    EXPECT_TRUE(loaded.proxy);
    EXPECT_TRUE(loaded.autoHtml);
    // The fallback "-" differs from the stored text, so a name that was not found would show.
    EXPECT_EQ(store.readString("init", "GOLDNAME", "-"), "Written by hand");
    EXPECT_EQ(findSettingField("emailADDR")->name, "EMAILaddr");
    EXPECT_EQ(findSettingField("Nothing"), nullptr);

    store.save(loaded);
    const std::string bytes = fileBytes();
    // Lines that were there keep their place but take the standard spelling, the unknown one
    // stays, and the missing settings follow it within the same section, starting with GoldURL.
    // The section heading keeps its capitals.
    EXPECT_EQ(bytes.find("[INIT]\r\nGoldName=Written by hand\r\nProxy=1\r\nAutoHTML=1\r\n"
                         "Extra=kept\r\nGoldURL="),
              0u)
        << bytes;
    EXPECT_NE(bytes.find("[other]\r\nGoldName=not ours\r\n"), std::string::npos);
    EXPECT_EQ(store.load(), loaded);
}

TEST_F(SettingsStoreTest, RankDailyLimitsAreOneValuePerEngine) {
    writeFile("[init]\r\nrankdailylimit.Brave=100\r\nRankDailyLimit.Brave=7\r\n"
              "RankDailyLimit.SerpApi=x\r\n[other]\r\nRankDailyLimit.SearXNG=5\r\n");
    AppSettings loaded = store.load();
    // The two Brave lines count as one engine and SerpApi is the second; the SearXNG line belongs
    // to another section.
    EXPECT_EQ(loaded.rankDailyLimits.size(), 2u);
    EXPECT_EQ(rankDailyLimitText(loaded, "BRAVE"), "100"); // the first line of a name counts
    EXPECT_EQ(rankDailyLimitText(loaded, "SearXNG"), "");  // another subkey's
    // The text "x" is kept as it was read, and only turning it into a count fails.
    EXPECT_EQ(rankDailyLimitCount(rankDailyLimitText(loaded, "SerpApi")), std::nullopt);

    setRankDailyLimit(loaded, "brave", "250");
    setRankDailyLimit(loaded, "SearXNG", "");
    store.save(loaded);
    // Just the first Brave line gets the new value. The repeated one stays at 7, which does no
    // harm because the first line of a name is the one that counts.
    EXPECT_NE(fileBytes().find("\r\nRankDailyLimit.Brave=250\r\nRankDailyLimit.Brave=7\r\n"
                               "RankDailyLimit.SerpApi=x\r\n"),
              std::string::npos)
        << fileBytes();
    EXPECT_EQ(store.load(), loaded);

    // Empty and 0 are no limit; a count is a whole number, 0 or more.
    EXPECT_EQ(rankDailyLimitCount(""), 0);
    EXPECT_EQ(rankDailyLimitCount("0"), 0);
    EXPECT_EQ(rankDailyLimitCount("0x10"), 16);
    EXPECT_EQ(rankDailyLimitCount("-3"), std::nullopt);
}

TEST_F(SettingsStoreTest, NumbersAreDecimalOrHexAfter0x) {
    // An empty {} stands for a text that is no number. 2147483647 is the largest value of a 32-bit
    // int, and one more is refused instead of wrapping round. Spaces, trailing letters, a bare
    // "0x" and a sign after "0x" are refused as well.
    const struct {
        const char* text;
        std::optional<int> number;
    } cases[] = {
        {"1", 1},           {"0", 0},     {"42", 42},
        {"-7", -7},         {"0x1", 1},   {"0X1", 1},
        {"0x1F", 31},       {"0X1f", 31}, {"2147483647", 2147483647},
        {"2147483648", {}}, {"", {}},     {"0x", {}},
        {"12a", {}},        {" 1", {}},   {"1 ", {}},
        {"--1", {}},        {"0x-1", {}}, {"yes", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseStoredNumber(c.text), c.number) << "'" << c.text << "'";
        writeFile(std::string("[init]\r\nValue=") + c.text + "\r\n");
        // -99 is not the number of any case, so it can only come from the fallback. The name is
        // asked for in small letters although the file has a capital.
        EXPECT_EQ(store.readInteger("init", "value", -99), c.number.value_or(-99))
            << "'" << c.text << "'";
    }
    EXPECT_EQ(store.readInteger("init", "Missing", 5), 5);
    EXPECT_EQ(store.readInteger("nosubkey", "Value", 6), 6);
}

// A flag is compared with 1 after the text has been read as a number, so "0X01" sets it, while 2
// and -1 do not, although both are other than zero.
TEST_F(SettingsStoreTest, OnlyTheNumberOneTicksAFlag) {
    const struct {
        const char* text;
        bool ticked;
    } cases[] = {{"1", true},  {"0x1", true}, {"0X01", true}, {"0", false},
                 {"2", false}, {"-1", false}, {"on", false},  {"", false}};
    for (const auto& c : cases) {
        writeFile(std::string("[init]\r\nWAVFailure=") + c.text + "\r\n");
        EXPECT_EQ(store.load().wavFailure, c.ticked) << "'" << c.text << "'";
    }
}

TEST_F(SettingsStoreTest, ProxyTwoLeavesTheBoxClearAndTheNextSaveWritesZero) {
    writeFile("[init]\r\nProxy=2\r\nProxyServer=cache.test\r\n");
    const AppSettings loaded = store.load();
    EXPECT_FALSE(loaded.proxy);
    EXPECT_EQ(loaded.proxyServer, "cache.test"); // the server text is kept whatever the flag
    store.save(loaded);
    // The 2 is lost by loading and saving, because the flag in memory can only be true or false.
    EXPECT_EQ(store.readString("init", "Proxy", "-"), "0");
}

TEST_F(SettingsStoreTest, LongTextsAreNotCut) {
    AppSettings settings;
    // The address comes to 1020 characters and the sound path below to 305, well past the length
    // of common fixed buffers.
    settings.goldUrl = "http://example.test/" + std::string(1000, 'p');
    settings.submissionWav = "/" + std::string(300, 's') + ".wav";
    store.save(settings);
    EXPECT_EQ(store.load(), settings);

    const std::string longValue(4000, 'v');
    store.writeString("init", "EMAILSubject", longValue);
    EXPECT_EQ(store.readString("init", "emailsubject", ""), longValue);
}

TEST_F(SettingsStoreTest, ValuesAreKeptByteForByte) {
    AppSettings settings;
    // Leading and trailing spaces, quotes, "=", ";" and a byte that is not valid UTF-8 here must
    // all survive, so the value is neither trimmed nor unquoted nor converted.
    settings.goldName = "  spaced = \"quoted\" ;x \xE9 ";
    // Brackets start a section only at the beginning of a line, not inside a value.
    settings.emailFrom = "[not a subkey]";
    store.save(settings);
    EXPECT_EQ(store.load(), settings);
}

TEST_F(SettingsStoreTest, TheFileIsReadableByItsOwnerAlone) {
    // It can hold the SMTP password: a file made readable to others before is closed too.
    writeFile("[init]\r\nGoldName=Acme\r\n");
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    // Both ways of writing have to close the file, the full save and the single value.
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { store.save(everyValueChanged()); },
             [&] { store.writeString("init", "SmtpPassword", "other"); }}) {
        write();
        EXPECT_EQ(std::filesystem::status(file).permissions(), ownerOnly);
        // Opens the file again, adding to the permissions it has, so that the next way of writing
        // also starts from a file that others can read.
        std::filesystem::permissions(file, std::filesystem::perms::others_read,
                                     std::filesystem::perm_options::add);
    }
}

TEST_F(SettingsStoreTest, SingleWritesKeepTheOtherValues) {
    store.save(everyValueChanged());
    // The names are given in other capitals and still change the existing lines; the comparison
    // below would fail if any other value had moved.
    store.writeInteger("init", "proxy", 0);
    store.writeString("init", "SMTPSERVER", "relay.test");
    AppSettings expected = everyValueChanged();
    expected.proxy = false;
    expected.smtpServer = "relay.test";
    EXPECT_EQ(store.load(), expected);
    EXPECT_EQ(store.readString("init", "Proxy", "-"), "0");
}

// A line break in a value would be read back as a further line. A name with "=" would be stored as
// "Gold=Name=x" and read back as Gold with the value "Name=x". An empty name could not be found
// again.
TEST_F(SettingsStoreTest, RefusesLineBreaksThatWouldAddLines) {
    store.writeString("init", "GoldName", "Plain");
    const std::string before = fileBytes();
    EXPECT_THROW(store.writeString("init", "GoldName", "x\r\nProxy=1"), std::invalid_argument);
    EXPECT_THROW(store.writeString("init", "GoldName", "x\ny"), std::invalid_argument);
    EXPECT_THROW(store.writeString("init", "Gold=Name", "x"), std::invalid_argument);
    EXPECT_THROW(store.writeString("init", "", "x"), std::invalid_argument);
    AppSettings settings;
    // A lone CR is refused too, here by way of a full save.
    settings.smtpServer = "a\rb";
    EXPECT_THROW(store.save(settings), std::invalid_argument);
    // The failed save leaves the file untouched as well, although its other values were valid.
    EXPECT_EQ(fileBytes(), before);
}

// RequestTimeout is how long any transfer may stall, TransferDeadline how long a download may take
// in all; 0 lifts either limit, and a text that is not a count of seconds leaves the default
// rather than no limit at all.
TEST(RequestTimeout, SetsTheStallTimeAndTheDeadlineOfEveryTransfer) {
    // The same text goes into both settings. For a text that is no count, the results 120 and 600
    // differ, which shows that each limit falls back to its own default. 0x3C is 3 * 16 + 12 = 60.
    const std::vector<std::tuple<std::string, int, int>> cases = {
        {"120", 120, 120}, {"0", 0, 0},        {"30", 30, 30},   {"0x3C", 60, 60},
        {"", 120, 600},    {"soon", 120, 600}, {"-5", 120, 600},
    };
    for (const auto& [text, stall, deadline] : cases) {
        AppSettings settings;
        settings.requestTimeout = text;
        settings.transferDeadline = text;
        const TransferLimits limits = transferLimitsFor(settings);
        EXPECT_EQ(limits.stall.count(), stall) << text;
        EXPECT_EQ(limits.deadline.count(), deadline) << text;
        // The time allowed for connecting is 30 seconds whatever the two settings say.
        EXPECT_EQ(limits.connect.count(), 30) << text;
    }
}

TEST(SettingsStorePath, FollowsXdgConfigHome) {
    // The environment belongs to the whole test process, so the old values are copied at the start
    // and put back by the destructor, even when the test leaves early. They are copied into
    // strings because a later setenv may invalidate the pointers from getenv. A variable that was
    // not set is removed again instead of being left empty.
    struct EnvGuard {
        std::optional<std::string> xdg, home;
        EnvGuard() {
            if (const char* v = std::getenv("XDG_CONFIG_HOME"))
                xdg = v;
            if (const char* v = std::getenv("HOME"))
                home = v;
        }
        ~EnvGuard() {
            xdg ? ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
            home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
        }
    } guard;
    test::TempDir dir;
    ::setenv("HOME", (dir / "home").c_str(), 1);

    ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    // An absolute XDG_CONFIG_HOME is used as the configuration folder and wins over HOME.
    EXPECT_EQ(SettingsStore::defaultPath(), dir / "xdg/Software/Quillon/Torvane.ini");
    // Built without a path, so it has to find the default one by itself, and it creates the
    // missing folders when it writes.
    SettingsStore store;
    store.writeString("init", "GoldName", "Here");
    EXPECT_EQ(dir.read("xdg/Software/Quillon/Torvane.ini"), "[init]\r\nGoldName=Here\r\n\r\n");

    ::unsetenv("XDG_CONFIG_HOME");
    // With the variable unset, empty or relative, as in the three checks from here on, the path
    // falls back to .config below HOME.
    EXPECT_EQ(SettingsStore::defaultPath(), dir / "home/.config/Software/Quillon/Torvane.ini");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), dir / "home/.config/Software/Quillon/Torvane.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), dir / "home/.config/Software/Quillon/Torvane.ini");
}

TEST(CustomMessage, MissingFileIsEmptyAndSaveCreatesTheSitesFolder) {
    test::TempDir base;
    // A missing file is not an error and reads as no lines at all.
    EXPECT_TRUE(loadCustomMessage(base.path()).empty());
    saveCustomMessage(base.path(), {"Hello,", "", "see the report below."});
    // Each line gets its own CR LF, the last one too, so the blank line in the middle becomes an
    // empty line in the file and survives the loading.
    EXPECT_EQ(base.read("sites/custmsg.tvx"), "Hello,\r\n\r\nsee the report below.\r\n");
    EXPECT_EQ(loadCustomMessage(base.path()),
              (std::vector<std::string>{"Hello,", "", "see the report below."}));
    saveCustomMessage(base.path(), {});
    // Saving no lines empties the file but does not delete it.
    EXPECT_EQ(base.read("sites/custmsg.tvx"), "");
    EXPECT_TRUE(std::filesystem::exists(base / "sites/custmsg.tvx"));
}
