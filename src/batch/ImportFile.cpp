/*
 * Converts between INI text and a site with its profile name. Reading takes the keys from one
 * fixed section, and writing puts PROFILE first and then the site fields in table order. The text
 * check is separate: callers run it on the raw bytes and set isText themselves.
 */
#include "batch/ImportFile.h"

#include "site/IniFile.h"
#include "site/ProfileStore.h"
#include "site/SiteFields.h"

namespace torvane {

ImportFile ImportFile::read(const IniFile& ini) {
    ImportFile file;
    file.hasSection = ini.hasSection(kSection);
    file.profile = ini.readString(kSection, "PROFILE", "");
    file.site = readSiteKeys(ini, kSection, true);
    return file;
}

std::string importFileText(const std::string& profile, const SiteRecord& site) {
    IniFile ini = IniFile::fromBytes("");
    const std::string section = ImportFile::kSection;
    ini.writeString(section, "PROFILE", profile);
    // The import saves the description as a memo, adding a blank: the memo goes out without it.
    for (const SiteField& field : siteFields())
        ini.writeString(section, field.name,
                        field.position == 3 ? descriptionMemo(site.descriptionLine())
                                            : field.in(site));
    return ini.serialize();
}

bool looksLikeText(std::string_view bytes) {
    for (const char c : bytes) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass instead of comparing as
        // negative numbers below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && byte != 0x1A)
            return false;
    }
    return true;
}

} // namespace torvane
