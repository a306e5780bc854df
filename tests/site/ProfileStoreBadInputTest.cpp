#include "site/IniFile.h"
#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace torvane;

namespace {

SiteRecord siteWith(const std::string& url2, const std::string& title) {
    SiteRecord r;
    r.url2 = url2;
    r.updateUrl();
    r.title = title;
    return r;
}

} // namespace

TEST(ProfileStoreBadInput, MissingFilesReadAsEmpty) {
    test::TempDir base;
    const ProfileStore store(base.path());
    EXPECT_EQ(store.profileforurl("http://x/"), "");
    EXPECT_TRUE(store.names().empty());
    EXPECT_TRUE(store.urls().empty());
    EXPECT_FALSE(store.profilesFileExists());
    EXPECT_EQ(store.readprofile("x").record.title, "None Entered");
    EXPECT_FALSE(std::filesystem::exists(base / "sites")); // reading creates nothing
}

// Whatever else a profile file holds survives a save, line by line (line ends become CR LF,
// empty lines go, and a line longer than 255 characters keeps its first 255).
TEST(ProfileStoreBadInput, ASaveKeepsForeignLinesAndBytes) {
    const std::string binary("bin=\0\x01\xFF\x1A end", 12);
    const std::string longLine = "long=" + std::string(400, 'L');
    const struct {
        const char* name;
        std::string eol;
    } endings[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto& ending : endings) {
        test::TempDir base;
        const std::string& e = ending.eol;
        base.write("sites/tvxprofiles.tvx", "before any section" + e + "[Other]" + e +
                                                "no equals sign" + e + binary + e + e + "\x1A" + e +
                                                longLine + e + " spaced = kept " + e + ";x=y");
        ProfileStore(base.path()).writeprofile("New", siteWith("new.example", "T"));
        const std::string file = base.read("sites/tvxprofiles.tvx");
        const std::string other = "[Other]\r\nno equals sign\r\n" + binary + "\r\n" +
                                  longLine.substr(0, 255) + "\r\n spaced = kept \r\n;x=y\r\n\r\n";
        EXPECT_EQ(file.substr(0, other.size()), other) << ending.name;
        EXPECT_EQ(file.substr(other.size(), 6), "[New]\r") << ending.name;
        EXPECT_EQ(ProfileStore(base.path()).readprofile("New").record.title, "T") << ending.name;
    }
}

TEST(ProfileStoreBadInput, ValuesReadBackByteForByte) {
    test::TempDir base;
    const ProfileStore store(base.path());
    SiteRecord r = siteWith("x.example/?a=b&c=[d]", std::string(" \0\xFF\x1A;\"q\"=[s] ", 14));
    r.keys[0] = "[Section]";
    r.keys[1] = "\x1A";
    r.name = "=";
    store.writeprofile("Odd", r);
    EXPECT_EQ(store.readprofile("Odd").record, r);
}

// A line break inside a value would end its line and start another, which the next read would
// take for a key or a section of its own: a value ends at its first line break.
TEST(ProfileStoreBadInput, ALineBreakInAValueCannotAddLines) {
    test::TempDir base;
    const ProfileStore store(base.path());
    store.writeprofile("Shop", siteWith("shop.example", "Shop\r\n[Evil]\r\nKEY1=injected"));
    store.writeprofile("Next", siteWith("next.example\nURL=evil", "Next"));
    const IniFile file(base / "sites/tvxprofiles.tvx");
    EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"Shop", "Next"}));
    EXPECT_EQ(file.readString("Shop", "TITLE", ""), "Shop");
    EXPECT_EQ(file.readString("Shop", "KEY1", "-"), "");
    EXPECT_EQ(file.readString("Next", "URL", ""), "next.example");
}

// Site addresses name the index sections; a long one must still be a section when read again.
TEST(ProfileStoreBadInput, LongAddressesStaySectionsOfTheIndex) {
    test::TempDir base;
    const ProfileStore store(base.path());
    const std::string longUrl = "http://" + std::string(300, 'a') + "=/";
    store.setIndexEntry("http://first.example/", "First");
    store.setIndexEntry(longUrl, "Long");
    store.setIndexEntry("http://last.example/", "Last");
    EXPECT_EQ(store.profileforurl(longUrl), "Long");
    EXPECT_EQ(store.profileforurl("http://first.example/"), "First");
    EXPECT_EQ(store.profileforurl("http://last.example/"), "Last");
    for (std::string_view line : splitLines(base.read("sites/tvxurlsrev.tvx")))
        EXPECT_LE(line.size(), IniFile::kMaxLine);
}

TEST(ProfileStoreBadInput, FiftyMegabyteFilesAreReadAndRewritten) {
    test::TempDir base;
    std::string big;
    // In the form a rewrite gives, so that every byte of it must come back unchanged.
    const std::string section = "FORWARD=http://\r\nURL=a.example\r\n" + std::string(250, 'z') +
                                "\r\nTITLE=" + std::string(240, 't') + "\r\n\r\n";
    for (int i = 0; big.size() < 50u * 1024 * 1024; ++i)
        big += "[P" + std::to_string(i) + "]\r\n" + section;
    base.write("sites/tvxprofiles.tvx", big);
    const ProfileStore store(base.path());
    EXPECT_EQ(store.readprofile("P7").record.url2, "a.example");
    store.writeprofile("New", siteWith("new.example", "N"));
    const std::string after = base.read("sites/tvxprofiles.tvx");
    EXPECT_EQ(after.substr(0, big.size()), big);
    EXPECT_EQ(after.substr(big.size(), 7), "[New]\r\n");
    EXPECT_EQ(store.readprofile("New").record.title, "N");

    // One line of 50 MB without a line end: cut, not a hang.
    base.write("sites/tvxprofiles.tvx", "[One]\r\n" + std::string(50u * 1024 * 1024, 'x'));
    store.writeprofile("One", siteWith("one.example", "One"));
    EXPECT_EQ(base.read("sites/tvxprofiles.tvx").substr(0, 7 + 255 + 2),
              "[One]\r\n" + std::string(255, 'x') + "\r\n");
}

namespace {

// The rewrite of a file read by the dialect's rules, applied line by line the plain way.
std::string plainRewrite(const std::string& bytes) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::vector<std::string>* current = nullptr;
    for (std::string line : splitLines(bytes).strings()) {
        line.resize(std::min(line.size(), IniFile::kMaxLine));
        if (line.empty() || line == "\x1A")
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            const bool seen = std::any_of(sections.begin(), sections.end(), [&](const auto& s) {
                return equalsNoCase(s.first, name);
            });
            current =
                seen ? nullptr : &sections.emplace_back(name, std::vector<std::string>{}).second;
            continue;
        }
        if (current)
            current->push_back(line);
    }
    std::string out;
    for (const auto& [name, lines] : sections) {
        if (lines.empty())
            continue;
        out += "[" + name + "]\r\n";
        for (const std::string& line : lines)
            out += line + "\r\n";
        out += "\r\n";
    }
    return out;
}

} // namespace

// An untouched section is copied out whole when it is already in written form; anything else in it
// must still come out as the line-by-line reading says, wherever in the section it stands.
TEST(ProfileStoreBadInput, RewritesUntouchedSectionsLineByLine) {
    const std::vector<std::string> oddities = {
        std::string(254, 'a'),
        std::string(255, 'b'),
        std::string(256, 'c'),
        std::string(300, 'd'),
        "lone\rcr",
        "lone\nlf",
        "",
        "\x1A",
        "\x1A\x1A",
        "x\r\n\r",
        "[inner]",
        "[" + std::string(260, 'n') + "]",
    };
    for (const std::string& oddity : oddities) {
        for (size_t pad = 0; pad < 40; ++pad) {
            const std::string body = "k=" + std::string(pad, 'p') + "\r\n" + oddity + "\r\nz=1\r\n";
            for (const std::string& tail :
                 {std::string("\r\n"), std::string(), std::string("\r\n\r\n")}) {
                const std::string file = "[a]\r\n" + body + tail + "[b]\r\nk=v\r\n\r\n";
                auto ini = IniFile::fromBytes(file);
                ini.writeString("b", "k", "w");
                std::string expected = plainRewrite(file);
                expected.replace(expected.rfind("k=v"), 3, "k=w");
                ASSERT_EQ(ini.serialize(), expected)
                    << "oddity of " << oddity.size() << " bytes, pad " << pad;
            }
        }
    }
}
