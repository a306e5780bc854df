/*
 * Keeps site records as sections of one INI file, and beside it a name list, an address list and
 * an index from address to profile name. No file content is held between calls: each operation
 * reads what it needs from under the base directory, changes it in memory and writes it back. The
 * single-file operations are the steps from which save, remove and rename are built. Those three
 * depend on the order of their steps, because the files are replaced one after another and names()
 * hides listed names whose section is gone.
 */
#include "site/ProfileStore.h"

#include "site/IniFile.h"
#include "site/LineList.h"
#include "util/AsciiCase.h"

#include <algorithm>

namespace torvane {

namespace {

constexpr const char* kNoneEntered = "None Entered";

void appendUnlessListed(LineList& list, const std::string& entry) {
    // List comparisons regard case, unlike section lookups.
    if (!entry.empty() && std::find(list.begin(), list.end(), entry) == list.end())
        list.append(entry);
}

// Takes out one entry at most, the match nearest the end, comparing with regard to case. Without a
// match the list stays as it is.
void removeLast(LineList& list, const std::string& entry) {
    // The test comes before the decrement, so the unsigned index cannot wrap: a list of 3 visits
    // 2, 1, 0, and an empty list visits nothing.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == entry) {
            list.erase(i);
            return;
        }
    }
}

} // namespace

// Sets only the record's own keys. LASTRUN is not one of them, so saving a profile again leaves
// its last-submission line alone.
void writeSiteKeys(IniFile& ini, const std::string& section, const SiteRecord& r) {
    ini.writeString(section, "FORWARD", r.url1);
    ini.writeString(section, "URL", r.url2);
    ini.writeString(section, "TITLE", r.title);
    ini.writeString(section, "desc", r.descriptionLine());
    ini.writeString(section, "CATEGORY", r.category);
    for (int i = 0; i < SiteRecord::kKeywordCount; ++i)
        ini.writeString(section, "KEY" + std::to_string(i + 1), r.keys[static_cast<size_t>(i)]);
    ini.writeString(section, "NAME", r.name);
    ini.writeString(section, "COMPANY", r.company);
    ini.writeString(section, "CITY", r.city);
    ini.writeString(section, "COUNTRY", r.country);
    ini.writeString(section, "email", r.email);
    ini.writeString(section, "address", r.address);
    ini.writeString(section, "state", r.state);
    ini.writeString(section, "zip", r.zip);
    ini.writeString(section, "phone", r.phone);
    ini.writeString(section, "fax", r.fax);
}

// Keys are asked for in capitals though some are written in small letters, "desc" or "email" for
// instance; this works because key names match without regard to case.
SiteRecord readSiteKeys(const IniFile& ini, const std::string& section, bool withDefaults) {
    auto get = [&](const char* key, const char* fallback) {
        return ini.readString(section, key, withDefaults ? fallback : "");
    };
    SiteRecord r;
    r.url1 = get("FORWARD", "");
    r.url2 = get("URL", "");
    r.title = get("TITLE", kNoneEntered);
    r.desc = get("DESC", kNoneEntered); // the stored line becomes the memo's only line
    r.category = get("CATEGORY", "Miscellaneous");
    for (int i = 0; i < SiteRecord::kKeywordCount; ++i)
        r.keys[static_cast<size_t>(i)] = get(("KEY" + std::to_string(i + 1)).c_str(), "");
    r.name = get("NAME", "");
    r.company = get("COMPANY", kNoneEntered);
    r.city = get("CITY", kNoneEntered);
    r.country = get("COUNTRY", kNoneEntered);
    r.email = get("EMAIL", ProfileStore::kDefaultEmail);
    r.address = get("ADDRESS", kNoneEntered);
    r.state = get("STATE", "NA");
    r.zip = get("ZIP", "00000");
    r.phone = get("PHONE", "000-000-0000");
    r.fax = get("FAX", "000-000-0000");
    // The joined address is not stored under a key of its own, so it is made again here, once url1
    // and url2 are both set.
    r.updateUrl();
    return r;
}

// Touches no file; the directory is made by the operations that write.
ProfileStore::ProfileStore(std::filesystem::path baseDir) : baseDir_(std::move(baseDir)) {}

// An existing directory is no error here, so every writer can call this first. A failure to create
// it throws.
void ProfileStore::ensureSitesDir() const {
    std::filesystem::create_directories(baseDir_ / "sites");
}

// A name without a section is not reported: the result is then a record made of the defaults and
// the unknown last-run text.
LoadedProfile ProfileStore::readprofile(const std::string& name) const {
    IniFile ini(file(kProfilesFile));
    LoadedProfile loaded;
    loaded.lastRunText = ini.readString(name, "LASTRUN", kUnknownLastRun);
    loaded.record = readSiteKeys(ini, name, true);
    return loaded;
}

void ProfileStore::writeprofile(const std::string& name, const SiteRecord& record) const {
    ensureSitesDir();
    IniFile ini(file(kProfilesFile));
    writeSiteKeys(ini, name, record);
    ini.save();
}

// The full address is itself the section name in the index. An address not in the index gives an
// empty string.
std::string ProfileStore::profileforurl(const std::string& fullAddress) const {
    return IniFile(file(kIndexFile)).readString(fullAddress, "profile", "");
}

void ProfileStore::setIndexEntry(const std::string& fullAddress, const std::string& name) const {
    ensureSitesDir();
    IniFile ini(file(kIndexFile));
    ini.writeString(fullAddress, "profile", name);
    ini.save();
}

void ProfileStore::eraseIndexEntry(const std::string& fullAddress) const {
    IniFile ini(file(kIndexFile));
    ini.eraseSection(fullAddress);
    ini.save();
}

void ProfileStore::eraseProfile(const std::string& name) const {
    IniFile ini(file(kProfilesFile));
    ini.eraseSection(name);
    ini.save();
}

// The label is stored with the text, so "Monday" is kept as "Last Submission: Monday" and
// readprofile can return it unchanged, in the same form as its fallback.
void ProfileStore::stamplastrun(const std::string& name, const std::string& dateText) const {
    ensureSitesDir();
    IniFile ini(file(kProfilesFile));
    ini.writeString(name, "LASTRUN", "Last Submission: " + dateText);
    ini.save();
}

void ProfileStore::writeLastSite(const SiteRecord& record) const {
    ensureSitesDir();
    IniFile ini(file(kLastSiteFile));
    writeSiteKeys(ini, kLastSiteSection, record);
    ini.save();
}

// Read without defaults, so a field left blank does not come back as "None Entered".
SiteRecord ProfileStore::readLastSite() const {
    return readSiteKeys(IniFile(file(kLastSiteFile)), kLastSiteSection, false);
}

bool ProfileStore::profilesFileExists() const {
    return std::filesystem::is_regular_file(file(kProfilesFile));
}

LineList ProfileStore::names() const {
    std::optional<LineList> listed = readLineList(file(kNamesFile));
    if (!listed)
        return {};
    // A name whose record is missing (left by a save or delete that was killed half way) is
    // not a profile: the list shows only names that load.
    const IniFile profiles(file(kProfilesFile));
    LineList kept;
    bool dropped = false;
    for (const std::string_view name : *listed) {
        if (profiles.hasSection(name))
            kept.append(name);
        else
            dropped = true;
    }
    // When every name has its record, the list goes back as read, with its original bytes, and the
    // copy built in the loop is discarded.
    return dropped ? kept : std::move(*listed);
}

LineList ProfileStore::urls() const {
    return readLineList(file(kUrlsFile)).value_or(LineList{});
}

void ProfileStore::save(const std::string& name, const SiteRecord& record) const {
    // The record first, then what points at it (the index, the address list, the name list):
    // each file is replaced whole, so a save killed between two of them leaves at worst a
    // record nothing lists yet, never a name or address pointing at a record not written.
    ensureSitesDir();
    writeprofile(name, record);
    setIndexEntry(record.url, name);
    LineList urlList = urls();
    appendUnlessListed(urlList, record.url);
    writeLineList(file(kUrlsFile), urlList);
    // Read after the record is written: names() would otherwise leave out this name if it was
    // listed without a record. Writing the result back also clears other such names from the file.
    LineList nameList = names();
    appendUnlessListed(nameList, name);
    writeLineList(file(kNamesFile), nameList);
}

LineList ProfileStore::remove(const std::string& name,
                              const std::optional<std::string>& selectedName) const {
    // The save's order turned round: what points at the record goes first, the record last.
    std::string address;
    {
        const IniFile ini(file(kProfilesFile));
        // The address has to be taken from the record now, while it still exists; the address list
        // and the index are both searched by it further down.
        address = ini.readString(name, "FORWARD", "") + ini.readString(name, "URL", "");
    }
    LineList nameList = names();
    if (selectedName)
        removeLast(nameList, *selectedName);
    writeLineList(file(kNamesFile), nameList);
    LineList urlList = urls();
    removeLast(urlList, address);
    writeLineList(file(kUrlsFile), urlList);
    eraseIndexEntry(address);
    eraseProfile(name);
    return nameList;
}

std::optional<std::string> ProfileStore::nameProblem(const std::string& name) {
    if (name.empty())
        return "a profile needs a name";
    // The length is given because the set starts with a NUL, which would otherwise end the literal
    // at once. A NUL in the name is therefore refused too.
    if (name.find_first_of(std::string("\0\r\n", 3)) != std::string::npos)
        return "a profile name cannot hold a line break";
    // The two brackets of the section line count towards its limit: 255 - 2 leaves 253 characters
    // for the name.
    if (name.size() > IniFile::kMaxLine - 2)
        return "a profile name takes at most " + std::to_string(IniFile::kMaxLine - 2) +
               " characters";
    return std::nullopt;
}

std::optional<std::string> ProfileStore::findProfile(const std::string& name) const {
    if (!IniFile(file(kProfilesFile)).hasSection(name))
        return std::nullopt;
    // The list is read directly, without the filter of names(): a section for this name is known
    // to exist, and any entry equal to it apart from case stands for that same section.
    const std::optional<LineList> listed = readLineList(file(kNamesFile));
    if (listed) {
        if (std::find(listed->begin(), listed->end(), name) != listed->end())
            return name;
        for (const std::string_view entry : *listed)
            if (equalsNoCase(entry, name))
                return std::string(entry);
    }
    for (const std::string& section : sectionNames())
        if (equalsNoCase(section, name))
            return section;
    // The typed spelling still serves, since section lookups disregard case.
    return name;
}

std::vector<std::string> ProfileStore::sectionNames() const {
    return IniFile(file(kProfilesFile)).sectionNames();
}

void ProfileStore::rename(const std::string& oldName, const std::string& newName) const {
    ensureSitesDir();
    std::string address;
    {
        IniFile ini(file(kProfilesFile));
        // Needed only for the joined address. The copying below goes key by key instead, so that
        // LASTRUN and any other key outside the record moves along.
        const SiteRecord record = readSiteKeys(ini, oldName, false);
        address = record.url;
        // The lines as they are, the description's included: the record is not a memo here.
        std::vector<std::pair<std::string, std::string>> lines;
        for (const std::string& key : ini.sectionKeys(oldName))
            lines.emplace_back(key, ini.readString(oldName, key, ""));
        // Sections match without regard to case: a new spelling of the same name replaces the
        // section in the one rewrite.
        if (equalsNoCase(oldName, newName))
            ini.eraseSection(oldName);
        for (const auto& [key, value] : lines)
            ini.writeString(newName, key, value);
        ini.save();
    }
    // An address whose index entry names a different profile keeps that entry.
    if (!address.empty() && equalsNoCase(profileforurl(address), oldName))
        setIndexEntry(address, newName);
    // Both the old and the new section exist at this point, so names() filters out neither name.
    LineList nameList = names();
    LineList renamed;
    bool placed = false;
    for (const std::string_view entry : nameList) {
        // Every spelling of the old name, and an entry already equal to the new one, shrink to a
        // single entry at the first such place: renaming "Shop" to "Store" turns A, Shop, shop, B
        // into A, Store, B.
        if (equalsNoCase(entry, oldName) || entry == newName) {
            if (!placed)
                renamed.append(newName);
            placed = true;
        } else {
            renamed.append(entry);
        }
    }
    // The old name was not listed, so the new one goes to the end.
    if (!placed)
        renamed.append(newName);
    writeLineList(file(kNamesFile), renamed);
    // After a change of letter case alone, the old name still matches the section just written,
    // and erasing it would delete the renamed record.
    if (!equalsNoCase(oldName, newName))
        eraseProfile(oldName);
}

} // namespace torvane
