#include "site/ProfileStore.h"
#include "site/IniFile.h"
#include "support/TempDir.h"
#include "util/FileIo.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

SiteRecord sampleSite() {
    SiteRecord r;
    r.url1 = "http://";
    r.url2 = "www.example.org/shop";
    r.updateUrl();
    r.title = "Shop";
    r.desc = "first\r\nsecond";
    r.category = "Travel => Agents";
    r.keys[0] = "boots";
    r.keys[17] = "last key";
    r.name = "Ann";
    r.email = "ann@example.org";
    r.company = "Acme";
    r.address = "1 Road";
    r.city = "Town";
    r.state = "ST";
    r.zip = "12345";
    r.country = "Land";
    r.phone = "555-1";
    r.fax = "555-2";
    return r;
}

// The section as written: the keys in their fixed order and letter case, CR LF.
std::string sampleSection(const std::string& name, const std::string& tail = "") {
    std::string s = "[" + name +
                    "]\r\nFORWARD=http://\r\nURL=www.example.org/shop\r\nTITLE=Shop\r\n"
                    "desc=first second \r\nCATEGORY=Travel => Agents\r\nKEY1=boots\r\n";
    for (int i = 2; i <= 17; ++i)
        s += "KEY" + std::to_string(i) + "=\r\n";
    s += "KEY18=last key\r\nNAME=Ann\r\nCOMPANY=Acme\r\nCITY=Town\r\nCOUNTRY=Land\r\n"
         "email=ann@example.org\r\naddress=1 Road\r\nstate=ST\r\nzip=12345\r\nphone=555-1\r\n"
         "fax=555-2\r\n" +
         tail + "\r\n";
    return s;
}

} // namespace

TEST(ProfileStore, WritesTheKeysInOrderAndCaseAndReadsThemBack) {
    test::TempDir base;
    const ProfileStore store(base.path());
    store.writeprofile("Shop", sampleSite());
    EXPECT_EQ(base.read("sites/tvxprofiles.tvx"), sampleSection("Shop"));

    const LoadedProfile loaded = store.readprofile("shop");
    SiteRecord expected = sampleSite();
    expected.desc = "first second "; // one line, its trailing blank kept
    EXPECT_EQ(loaded.record, expected);
    EXPECT_EQ(loaded.lastRunText, "Last Submission: Unknown");

    // Written again unchanged, the file stays byte-identical.
    store.writeprofile("Shop", sampleSite());
    EXPECT_EQ(base.read("sites/tvxprofiles.tvx"), sampleSection("Shop"));
}

TEST(ProfileStore, CutsTheDescriptionAfter250Characters) {
    test::TempDir base;
    const ProfileStore store(base.path());
    SiteRecord site = sampleSite();
    site.desc = std::string(256, 'd');
    store.writeprofile("Long", site);
    EXPECT_EQ(store.readprofile("Long").record.desc, std::string(250, 'd'));
    site.desc.clear();
    store.writeprofile("Empty", site);
    EXPECT_NE(base.read("sites/tvxprofiles.tvx")
                  .find("[Empty]\r\nFORWARD=http://\r\nURL="
                        "www.example.org/shop\r\nTITLE=Shop\r\n"
                        "desc=\r\n"),
              std::string::npos);
    EXPECT_EQ(store.readprofile("Empty").record.desc, "");
}

TEST(ProfileStore, KeepsLastRunWhereItStands) {
    test::TempDir base;
    const ProfileStore store(base.path());
    store.writeprofile("Shop", sampleSite());
    store.stamplastrun("SHOP", "12/16/2026");
    EXPECT_EQ(base.read("sites/tvxprofiles.tvx"),
              sampleSection("Shop", "LASTRUN=Last Submission: 12/16/2026\r\n"));
    SiteRecord changed = sampleSite();
    changed.title = "New title";
    store.writeprofile("Shop", changed);
    std::string expected = sampleSection("Shop", "LASTRUN=Last Submission: 12/16/2026\r\n");
    expected.replace(expected.find("TITLE=Shop"), 10, "TITLE=New title");
    EXPECT_EQ(base.read("sites/tvxprofiles.tvx"), expected);
    EXPECT_EQ(store.readprofile("Shop").lastRunText, "Last Submission: 12/16/2026");

    // A hand-placed LASTRUN in the middle, and lower-case keys, keep their lines' places.
    base.write("sites/tvxprofiles.tvx", "[Hand]\r\nurl=old\r\nLASTRUN=Last Submission: x\r\n"
                                        "forward=ftp://\r\n");
    SiteRecord site;
    site.url1 = "http://";
    site.url2 = "new";
    store.writeprofile("Hand", site);
    const std::string file = base.read("sites/tvxprofiles.tvx");
    EXPECT_EQ(file.rfind("[Hand]\r\nURL=new\r\nLASTRUN=Last Submission: x\r\nFORWARD=http://\r\n"
                         "TITLE=\r\n",
                         0),
              0u);
}

TEST(ProfileStore, MissingSectionsAndKeysGiveTheirDefaults) {
    test::TempDir base;
    const ProfileStore store(base.path());
    auto loaded = store.readprofile("Nobody");
    EXPECT_EQ(loaded.lastRunText, "Last Submission: Unknown");
    const SiteRecord& r = loaded.record;
    EXPECT_EQ(r.url, "");
    EXPECT_EQ(r.title, "None Entered");
    EXPECT_EQ(r.desc, "None Entered");
    EXPECT_EQ(r.category, "Miscellaneous");
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.email, ProfileStore::kDefaultEmail);
    EXPECT_EQ(r.state, "NA");
    EXPECT_EQ(r.zip, "00000");
    EXPECT_EQ(r.phone, "000-000-0000");
    EXPECT_EQ(r.fax, "000-000-0000");
    EXPECT_EQ(r.country, "None Entered");

    base.write("sites/tvxprofiles.tvx", "[Spaced]\r\nKEY1 = boots\r\nURL=x\r\n"
                                        "[SPACED]\r\nKEY1=dropped\r\n");
    EXPECT_EQ(store.readprofile("spaced").record.keys[0], ""); // blanks around "=": no KEY1
    EXPECT_EQ(store.readprofile("spaced").record.url2, "x");

    SiteRecord empty;
    empty.url1.clear();
    EXPECT_EQ(store.readLastSite(), empty); // every missing key reads empty
}

TEST(ProfileStore, LastSiteRoundTrips) {
    test::TempDir base;
    const ProfileStore store(base.path());
    store.writeLastSite(sampleSite());
    std::string expected = sampleSection("LastSaved");
    EXPECT_EQ(base.read("sites/last.tvx"), expected);
    SiteRecord back = sampleSite();
    back.desc = "first second ";
    EXPECT_EQ(store.readLastSite(), back);
}

TEST(ProfileStore, SaveAndRemoveKeepTheFourFilesInStep) {
    test::TempDir base;
    const ProfileStore store(base.path());
    SiteRecord a = sampleSite();
    store.save("A", a);
    store.save("a", a); // another list entry, the same section
    SiteRecord moved = a;
    moved.url2 = "moved.example";
    moved.updateUrl();
    store.save("A", moved);
    EXPECT_EQ(store.names(), (std::vector<std::string>{"A", "a"}));
    EXPECT_EQ(store.urls(),
              (std::vector<std::string>{"http://www.example.org/shop", "http://moved.example"}));
    EXPECT_EQ(store.profileforurl("http://www.example.org/shop"), "a");
    EXPECT_EQ(store.profileforurl("HTTP://MOVED.EXAMPLE"), "A");
    EXPECT_EQ(base.read("sites/tvxprofiles.tvx").find("[a]"), std::string::npos);

    store.remove("A", std::string("A"));
    // "a" stays in the list file, but its record (the same section) is gone: it is no profile.
    EXPECT_EQ(base.read("sites/tvxplist.tvx"), "a\r\n");
    EXPECT_EQ(store.names(), std::vector<std::string>{});
    EXPECT_EQ(store.urls(), std::vector<std::string>{"http://www.example.org/shop"});
    EXPECT_EQ(store.profileforurl("http://moved.example"), "");
    EXPECT_EQ(base.read("sites/tvxprofiles.tvx"), ""); // the last section erased: rewritten empty
}

namespace {

// Every name the list file holds, every address the address list holds and every index entry
// leads to a record.
void expectNothingPointsAtAMissingRecord(const ProfileStore& store) {
    const IniFile profiles(store.file(ProfileStore::kProfilesFile));
    const auto names = readLineList(store.file(ProfileStore::kNamesFile));
    for (const std::string_view name : names.value_or(LineList{}))
        EXPECT_TRUE(profiles.hasSection(name)) << "listed without a record: " << name;
    const IniFile index(store.file(ProfileStore::kIndexFile));
    for (const std::string& address : index.sectionNames())
        EXPECT_TRUE(profiles.hasSection(index.readString(address, "profile", "")))
            << "indexed without a record: " << address;
    const auto urls = readLineList(store.file(ProfileStore::kUrlsFile));
    for (const std::string_view address : urls.value_or(LineList{}))
        EXPECT_TRUE(profiles.hasSection(store.profileforurl(std::string(address))))
            << "listed address without a record: " << address;
}

// Runs `change` with the file `blocked` unwritable (a folder in its place), so that the change
// stops right there, as a process killed just before that write would; then puts the file back
// as it was. False when the change did not stop there: a folder reads as a missing file, and a
// delete has nothing to write into a missing file, so it went on, as no killed process would.
template <typename Change>
bool stopBefore(const test::TempDir& base, const char* blocked, Change change) {
    const auto path = base / blocked;
    const std::optional<std::string> before = readFile(path);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    bool stopped = false;
    try {
        change();
    } catch (const std::runtime_error&) {
        stopped = true;
    }
    std::filesystem::remove(path);
    if (before)
        writeFileAtomic(path, *before);
    return stopped;
}

} // namespace

// A save or a delete killed between any two of its four writes leaves no name or address that
// points at a missing record.
TEST(ProfileStore, AKillBetweenAnyTwoWritesLeavesNothingPointingAtAMissingRecord) {
    SiteRecord other = sampleSite();
    other.url2 = "other.example";
    other.updateUrl();
    for (const char* blocked : {ProfileStore::kProfilesFile, ProfileStore::kIndexFile,
                                ProfileStore::kUrlsFile, ProfileStore::kNamesFile}) {
        SCOPED_TRACE(blocked);
        test::TempDir base;
        const ProfileStore store(base.path());
        store.save("first", sampleSite());
        EXPECT_TRUE(stopBefore(base, blocked, [&] { store.save("second", other); }));
        expectNothingPointsAtAMissingRecord(store);

        store.save("second", other);
        if (stopBefore(base, blocked, [&] { store.remove("second", std::string("second")); }))
            expectNothingPointsAtAMissingRecord(store);
    }
}

// A name left in the list without its record (by an older version killed half way) is not
// offered: the list reads as if it were not there, and the next save drops it for good.
TEST(ProfileStore, AListedNameWithoutItsRecordReadsAsAbsent) {
    test::TempDir base;
    const ProfileStore store(base.path());
    store.save("kept", sampleSite());
    base.write("sites/tvxplist.tvx", "ghost\r\nkept\r\n");
    EXPECT_EQ(store.names(), std::vector<std::string>{"kept"});
    store.save("new", sampleSite());
    EXPECT_EQ(base.read("sites/tvxplist.tvx"), "kept\r\nnew\r\n");
}

TEST(ProfileStore, RenameMovesTheRecordAndWhatPointsAtIt) {
    test::TempDir base;
    const ProfileStore store(base.path());
    SiteRecord other = sampleSite();
    other.url2 = "other.example/";
    other.updateUrl();
    store.save("First", other);
    store.save("Shop", sampleSite());
    store.save("Last", other);
    store.stamplastrun("Shop", "12/17/2026");
    const std::string shop = sampleSection("Shop", "LASTRUN=Last Submission: 12/17/2026\r\n");

    store.rename("shop", "Store");
    EXPECT_EQ(store.names(), (std::vector<std::string>{"First", "Store", "Last"}));
    EXPECT_EQ(store.profileforurl(sampleSite().url), "Store");
    EXPECT_EQ(store.profileforurl(other.url), "Last"); // another profile's address is left alone
    EXPECT_EQ(store.findProfile("shop"), std::nullopt);
    EXPECT_NE(base.read("sites/tvxprofiles.tvx").find("[Store]" + shop.substr(6)),
              std::string::npos);

    // A new spelling of the same name: one section, now under the new spelling.
    store.rename("Store", "STORE");
    EXPECT_EQ(store.names(), (std::vector<std::string>{"First", "STORE", "Last"}));
    EXPECT_EQ(store.findProfile("store"), "STORE");
    EXPECT_EQ(IniFile(store.file(ProfileStore::kProfilesFile)).sectionNames(),
              (std::vector<std::string>{"First", "Last", "STORE"}));
    EXPECT_EQ(store.readprofile("STORE").lastRunText, "Last Submission: 12/17/2026");
}
