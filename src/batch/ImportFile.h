#pragma once

#include "site/SiteRecord.h"

#include <string>

namespace torvane {

class IniFile;

// A site handed to the program as a file in the `batch` folder: section "Torvane Profile" of an
// INI file, under the profile keys plus PROFILE. Missing keys take the profile defaults ("None
// Entered" and the others), so a file that is not INI at all, or lacks the section, reads as a
// site made only of defaults with no profile name.
struct ImportFile {
    static constexpr const char* kSection = "Torvane Profile";

    std::string profile; // PROFILE: the name to save the site under; empty: it is not saved
    SiteRecord site;     // url is FORWARD + URL; the description is the DESC value as one line

    static ImportFile read(const IniFile& ini);
};

} // namespace torvane
