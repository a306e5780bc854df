#pragma once

#include "site/LineList.h"
#include "site/SiteRecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane {

class IniFile;

// A record read back from a profile, with its last-submission text.
struct LoadedProfile {
    SiteRecord record;
    std::string lastRunText;
};

// The saved sites under `sites`: the profile file (a section per profile), the name list, the
// address list and the address-to-profile index, and the last-site file. Each call opens its
// files, does its work and closes them.
class ProfileStore {
public:
    static constexpr const char* kProfilesFile = "sites/tvxprofiles.tvx";
    static constexpr const char* kNamesFile = "sites/tvxplist.tvx";
    static constexpr const char* kUrlsFile = "sites/tvxurls.tvx";
    static constexpr const char* kIndexFile = "sites/tvxurlsrev.tvx";
    static constexpr const char* kLastSiteFile = "sites/last.tvx";
    static constexpr const char* kLastSiteSection = "LastSaved";
    static constexpr const char* kUnknownLastRun = "Last Submission: Unknown";
    static constexpr const char* kDefaultEmail = "webmaster@example.com";

    explicit ProfileStore(std::filesystem::path baseDir);

    const std::filesystem::path& baseDir() const { return baseDir_; }
    std::filesystem::path file(const char* relative) const { return baseDir_ / relative; }

    // Low-level operations on the record in the files.
    LoadedProfile readprofile(const std::string& name) const;
    void writeprofile(const std::string& name, const SiteRecord& record) const;
    std::string profileforurl(const std::string& fullAddress) const;
    void setIndexEntry(const std::string& fullAddress, const std::string& name) const;
    void eraseIndexEntry(const std::string& fullAddress) const;
    void eraseProfile(const std::string& name) const;
    void stamplastrun(const std::string& name, const std::string& dateText) const;
    void writeLastSite(const SiteRecord& record) const;
    // Every missing key reads as empty; `url` is url1 + url2.
    SiteRecord readLastSite() const;

    bool profilesFileExists() const;
    // The name and address lists (empty when their files are missing). A listed name without
    // its record is left out.
    LineList names() const;
    LineList urls() const;

    // The save of the save dialog: the record, then the index entry, the address list and the
    // name list, in that order, so that no name or address ever points at a missing record.
    // The address is the record's `url`.
    void save(const std::string& name, const SiteRecord& record) const;
    // The delete of the load dialog, in the save's order turned round. `selectedName` is the list
    // entry selected when Delete was pressed (none: no name leaves the list). Returns the name list
    // as written.
    LineList remove(const std::string& name, const std::optional<std::string>& selectedName) const;

    // Why a name typed by the user cannot name a profile, for the user; nothing when it can. The
    // name is a section line ("[name]", at most 255 characters) and a line of the name list.
    static std::optional<std::string> nameProblem(const std::string& name);

    // The profile a name typed by the user stands for: its entry in the name list (the same
    // spelling first, else letter case ignored), or the section's name when the list lacks it;
    // nothing when the profile file has no section of that name, letter case ignored.
    std::optional<std::string> findProfile(const std::string& name) const;
    // The names of the profile file's sections, for hints at a mistyped name.
    std::vector<std::string> sectionNames() const;
    // Renames a profile: its record (with its last-submission line) is written under the new
    // name, the index entry of its address follows when it named the old one, the name takes the
    // old one's place in the name list, and the old section goes last, so that no name or
    // address ever points at a missing record.
    void rename(const std::string& oldName, const std::string& newName) const;

private:
    void ensureSitesDir() const;

    std::filesystem::path baseDir_;
};

// Writes the 33 keys of the record into a section, in their fixed order and letter case.
void writeSiteKeys(IniFile& ini, const std::string& section, const SiteRecord& record);
// Reads the record from a section. With `withDefaults`, missing keys take the profile defaults
// ("None Entered" and the others); otherwise they read as empty.
SiteRecord readSiteKeys(const IniFile& ini, const std::string& section, bool withDefaults);

} // namespace torvane
