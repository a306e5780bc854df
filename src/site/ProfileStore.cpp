#include "site/ProfileStore.h"

#include "site/IniFile.h"
#include "site/LineList.h"

#include <algorithm>

namespace torvane {

namespace {

constexpr const char* kNoneEntered = "None Entered";

void appendUnlessListed(LineList& list, const std::string& entry) {
    // List comparisons regard case, unlike section lookups.
    if (!entry.empty() && std::find(list.begin(), list.end(), entry) == list.end())
        list.append(entry);
}

void removeLast(LineList& list, const std::string& entry) {
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == entry) {
            list.erase(i);
            return;
        }
    }
}

} // namespace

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
    r.updateUrl();
    return r;
}

ProfileStore::ProfileStore(std::filesystem::path baseDir) : baseDir_(std::move(baseDir)) {}

void ProfileStore::ensureSitesDir() const {
    std::filesystem::create_directories(baseDir_ / "sites");
}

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

SiteRecord ProfileStore::readLastSite() const {
    return readSiteKeys(IniFile(file(kLastSiteFile)), kLastSiteSection, false);
}

bool ProfileStore::profilesFileExists() const {
    return std::filesystem::is_regular_file(file(kProfilesFile));
}

LineList ProfileStore::names() const {
    return readLineList(file(kNamesFile)).value_or(LineList{});
}

LineList ProfileStore::urls() const {
    return readLineList(file(kUrlsFile)).value_or(LineList{});
}

void ProfileStore::save(const std::string& name, const SiteRecord& record) const {
    ensureSitesDir();
    LineList nameList = names();
    LineList urlList = urls();
    appendUnlessListed(nameList, name);
    writeLineList(file(kNamesFile), nameList);
    appendUnlessListed(urlList, record.url);
    writeLineList(file(kUrlsFile), urlList);
    writeprofile(name, record);
    setIndexEntry(record.url, name);
}

LineList ProfileStore::remove(const std::string& name,
                              const std::optional<std::string>& selectedName) const {
    std::string address;
    {
        IniFile ini(file(kProfilesFile));
        address = ini.readString(name, "FORWARD", "") + ini.readString(name, "URL", "");
        ini.eraseSection(name);
        ini.save();
    }
    eraseIndexEntry(address);
    LineList urlList = urls();
    LineList nameList = names();
    removeLast(urlList, address);
    if (selectedName)
        removeLast(nameList, *selectedName);
    writeLineList(file(kNamesFile), nameList);
    writeLineList(file(kUrlsFile), urlList);
    return nameList;
}

} // namespace torvane
