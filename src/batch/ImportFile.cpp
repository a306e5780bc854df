#include "batch/ImportFile.h"

#include "site/IniFile.h"
#include "site/ProfileStore.h"

namespace torvane {

ImportFile ImportFile::read(const IniFile& ini) {
    ImportFile file;
    file.profile = ini.readString(kSection, "PROFILE", "");
    file.site = readSiteKeys(ini, kSection, true);
    return file;
}

} // namespace torvane
