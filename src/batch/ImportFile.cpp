#include "batch/ImportFile.h"

#include "site/IniFile.h"
#include "site/ProfileStore.h"

namespace torvane {

ImportFile ImportFile::read(const IniFile& ini) {
    ImportFile file;
    file.hasSection = ini.hasSection(kSection);
    file.profile = ini.readString(kSection, "PROFILE", "");
    file.site = readSiteKeys(ini, kSection, true);
    return file;
}

bool looksLikeText(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && byte != 0x1A)
            return false;
    }
    return true;
}

} // namespace torvane
