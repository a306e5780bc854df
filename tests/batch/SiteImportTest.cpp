/*
 * Runs import files from the batch folder through to their stored profiles, and checks the records
 * returned, those passed to the callback and the files written. The path forks on the profile
 * name: a file that gives one is saved and can be submitted, while the others still yield a record
 * of defaults. Later tests cover the warnings, the choice of addresses to submit, and the folder
 * access that keeps reading and deleting to plain files inside the batch folder.
 */
#include "batch/SiteImport.h"
#include "batch/BatchFolder.h"
#include "site/IniFile.h"
#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::TempDir;
using Names = std::vector<std::string>;

namespace {

// Imports the named batch files and returns their results. When shown is given, the callback also
// collects each record there, so a test can compare what was displayed with what was returned.
std::vector<ImportFile> importAll(const TempDir& base, const Names& names,
                                  std::vector<SiteRecord>* shown = nullptr) {
    return SiteImport(base.path()).savesite(names, [shown](const SiteRecord& site) {
        if (shown)
            shown->push_back(site);
    });
}

// Builds a result by hand with just the two fields that decide submission, so no files are needed.
ImportFile named(const std::string& profile, const std::string& url) {
    ImportFile file;
    file.profile = profile;
    file.site.url = url;
    return file;
}

} // namespace

TEST(SiteImport, AFullFileFillsTheSiteAndIsSavedUnderItsProfile) {
    TempDir base;
    // The decoys are a key before any section, a TITLE in another section and a second TITLE at
    // the end. The section name is in lower case to show that its case does not matter either.
    base.write("batch/full.txt", "ignored=before any section\r\n"
                                 "[Other]\r\nTITLE=not this one\r\n"
                                 "[torvane profile]\r\n"
                                 "url=www.example.com/\r\n" // letter case of keys does not matter
                                 "PROFILE=Example\r\nFORWARD=https://\r\nTITLE=Example Widgets\r\n"
                                 "DESC=" +
                                     std::string(300, 'd') +
                                     "\r\nCATEGORY=Business\r\nKEY1=alpha\r\nKEY18=omega\r\n"
                                     "NAME=Ann\r\nCOMPANY=Acme\r\nCITY=Springfield\r\n"
                                     "COUNTRY=US\r\nEMAIL=ann@example.com\r\nADDRESS=1 Main St\r\n"
                                     "STATE=IL\r\nZIP=62701\r\nPHONE=555-0100\r\nFAX=555-0101\r\n"
                                     "TITLE=a second TITLE does not count\r\n");

    std::vector<SiteRecord> shown;
    const auto imported = importAll(base, {"full.txt"}, &shown);

    ASSERT_EQ(imported.size(), 1u);
    const SiteRecord& site = imported[0].site;
    EXPECT_EQ(imported[0].profile, "Example");
    EXPECT_EQ(site.url, "https://www.example.com/");
    EXPECT_EQ(site.title, "Example Widgets");
    // "DESC=" takes 5 of the 255, which leaves 250 of the 300 letters.
    EXPECT_EQ(site.desc, std::string(250, 'd')); // the line keeps 255 characters
    EXPECT_EQ(site.keys[0], "alpha");
    EXPECT_EQ(site.keys[17], "omega");
    EXPECT_EQ(site.fax, "555-0101");
    EXPECT_EQ(shown, std::vector<SiteRecord>{site});

    // Reads everything back from disk through a new store, so the checks do not rest on what the
    // import held in memory.
    const ProfileStore store(base.path());
    EXPECT_EQ(store.names(), Names{"Example"});
    EXPECT_EQ(store.urls(), Names{"https://www.example.com/"});
    EXPECT_EQ(store.profileforurl("https://www.example.com/"), "Example");
    const SiteRecord saved = store.readprofile("Example").record;
    EXPECT_EQ(saved.title, "Example Widgets");
    EXPECT_EQ(saved.desc, std::string(250, 'd')); // its trailing blank is past the line's end
    EXPECT_EQ(saved.keys[17], "omega");
}

// Also the fresh install: no `sites` folder, so no address or name list yet.
TEST(SiteImport, AFileWithOnlyAProfileNameSavesTheDefaults) {
    TempDir base;
    base.write("batch/bare", "[Torvane Profile]\r\nPROFILE=Bare\r\n");

    const auto imported = importAll(base, {"bare"});

    const SiteRecord& site = imported.at(0).site;
    EXPECT_EQ(site.url, "");
    EXPECT_EQ(site.title, "None Entered");
    EXPECT_EQ(site.desc, "None Entered");
    EXPECT_EQ(site.category, "Miscellaneous");
    EXPECT_EQ(site.email, ProfileStore::kDefaultEmail);
    EXPECT_EQ(site.state, "NA");
    EXPECT_EQ(site.zip, "00000");
    EXPECT_EQ(site.phone, "000-000-0000");
    // The defaults are written into the profile, not only read back as defaults.
    const IniFile profiles(base / "sites/tvxprofiles.tvx");
    // The fallback "missing" differs from every default, so a key that was never written would
    // show up here.
    EXPECT_EQ(profiles.readString("Bare", "TITLE", "missing"), "None Entered");
    EXPECT_EQ(profiles.readString("Bare", "CATEGORY", "missing"), "Miscellaneous");
    EXPECT_EQ(profiles.readString("Bare", "ZIP", "missing"), "00000");
    // The URL key is present with an empty value; an absent key would give "missing".
    EXPECT_EQ(profiles.readString("Bare", "URL", "missing"), "");
    EXPECT_EQ(ProfileStore(base.path()).names(), Names{"Bare"});
    EXPECT_EQ(ProfileStore(base.path()).urls(), Names{}); // an empty address is not listed
}

TEST(SiteImport, TheSameFileTwiceKeepsOneProfileAndOneName) {
    TempDir base;
    base.write("batch/a.ini",
               "[Torvane Profile]\r\nPROFILE=A\r\nURL=a.example/\r\nTITLE=First\r\n");
    importAll(base, {"a.ini"});
    base.write("batch/a.ini",
               "[Torvane Profile]\r\nPROFILE=A\r\nURL=a.example/\r\nTITLE=Again\r\n");
    // Repeats the import both across calls and within one call, since either could add a second
    // entry.
    importAll(base, {"a.ini", "a.ini"});

    const ProfileStore store(base.path());
    EXPECT_EQ(store.names(), Names{"A"});
    // Without a FORWARD line the address stays as written, with no scheme added.
    EXPECT_EQ(store.urls(), Names{"a.example/"});
    // The later import overwrites the stored profile instead of being skipped as a duplicate.
    EXPECT_EQ(store.readprofile("A").record.title, "Again");
    // Looks at the sections of the file itself, so a second [A] would be noticed even if the name
    // list had only one.
    EXPECT_EQ(IniFile(base / "sites/tvxprofiles.tvx").sectionNames(), Names{"A"});
}

TEST(SiteImport, FilesThatAreNotImportFilesGiveTheDefaultsAndAreNotSaved) {
    TempDir base;
    std::string binary(5 * 1024 * 1024, '\0');
    // Repeatable filler: 7919 and 251 share no factor, so every 251 bytes hold each value from 0
    // to 250 once, NUL included. It starts 0, 138, 25.
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) % 251);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"other-section", "[Profile]\r\nPROFILE=Wrong\r\nTITLE=Wrong\r\n"},
        {"no-section", "PROFILE=Loose\r\nTITLE=Loose\r\n"},
        {"binary", binary},
        {"long-line", "[Torvane Profile]\r\nTITLE=" + std::string(100 * 1024, 't') + "\r\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base.write(std::string("batch/") + c.name, c.bytes);
        const ImportFile file = importAll(base, {c.name}).at(0);
        // None of the five gives a PROFILE inside the right section, which is what keeps them from
        // being saved. The long-line case has the section but no profile name.
        EXPECT_EQ(file.profile, "");
        EXPECT_EQ(file.site.category, "Miscellaneous");
        // The over-long title is cut, not rejected: "TITLE=" takes 6 of the line's 255 characters
        // and leaves 249.
        if (std::string(c.name) == "long-line")
            EXPECT_EQ(file.site.title, std::string(249, 't'));
        else
            EXPECT_EQ(file.site.title, "None Entered");
    }
    // Saving would have created this folder, so its absence proves that nothing was stored.
    EXPECT_FALSE(std::filesystem::exists(base / "sites"));

    // Each is named in a warning but the file with the section, whose line was only long.
    const auto warnings = importWarnings(
        importAll(base, {"other-section", "no-section", "binary", "long-line", "empty"}));
    const std::string tail = "; it was read as a site of defaults and not saved.";
    // The empty file counts as text without the section, not as binary.
    EXPECT_EQ(warnings, (Names{"other-section has no [Torvane Profile] section" + tail,
                               "no-section has no [Torvane Profile] section" + tail,
                               "binary is not a text file" + tail,
                               "empty has no [Torvane Profile] section" + tail}));
}

TEST(SiteImport, SubmitTakesEachSavedFilesAddressOnItsOwn) {
    const std::vector<ImportFile> imported = {
        named("A", "http://a.example/"), named("", "http://unsaved.example/"),
        named("B", "http://a.example/"), named("Empty", ""), named("C", "http://c.example/")};
    // The second file goes for its empty profile and "Empty" for its empty address. A and B share
    // an address and both keep it, so five files give three addresses.
    EXPECT_EQ(addressesToSubmit(imported),
              (Names{"http://a.example/", "http://a.example/", "http://c.example/"}));
    // The last file naming no profile no longer decides for the others.
    EXPECT_EQ(addressesToSubmit({named("A", "http://a.example/"), named("", "http://x/")}),
              Names{"http://a.example/"});
}

TEST(BatchFolder, ListsReadsAndDeletesOnlyPlainFilesInside) {
    TempDir base;
    EXPECT_EQ(BatchFolder(base.path()).files(), Names{}); // no folder yet
    base.write("batch/b.txt", "[Torvane Profile]\r\nTITLE=b\r\n");
    base.write("batch/A.ini", "x");
    base.write("batch/c", "x");
    base.write("batch/sub/inner.txt", "x");
    // The file is a valid import with a telling title, so a read that got outside the folder would
    // be visible in the result.
    base.write("outside.ini", "[Torvane Profile]\r\nPROFILE=Outside\r\nTITLE=secret\r\n");
    std::filesystem::create_symlink(base / "outside.ini", base / "batch/link.ini");
    std::filesystem::create_symlink(base / "batch/sub", base / "batch/dirlink");
    const BatchFolder folder(base.path());

    // The subfolder and both symbolic links are left out.
    EXPECT_EQ(folder.files(), (Names{"A.ini", "b.txt", "c"}));
    // The request is filtered against the listing: names not in it are dropped, the repeated "c"
    // counts once, and the result follows the listing's order, not the request's.
    EXPECT_EQ(
        folder.inListOrder({"c", "link.ini", "b.txt", "../outside.ini", "c", "sub/inner.txt"}),
        (Names{"b.txt", "c"}));
    EXPECT_EQ(folder.read("b.txt").site.title, "b");
    // A link is not followed; the caller gets a record of defaults instead of an error or the
    // target's title.
    EXPECT_EQ(folder.read("link.ini").site.title, "None Entered");
    EXPECT_EQ(folder.read("../outside.ini").profile, "");

    // Only b.txt may go. The other five names are passed over without an exception, so one bad
    // name does not stop the call.
    folder.remove({"b.txt", "link.ini", "dirlink", "../outside.ini", "gone", "sub"});
    EXPECT_EQ(folder.files(), (Names{"A.ini", "c"}));
    // Tests the link itself, because exists() would follow it and report on the target.
    EXPECT_TRUE(std::filesystem::is_symlink(base / "batch/link.ini"));
    EXPECT_TRUE(std::filesystem::exists(base / "outside.ini"));
    EXPECT_TRUE(std::filesystem::exists(base / "batch/sub/inner.txt"));
}
