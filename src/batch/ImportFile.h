#pragma once

#include "site/SiteRecord.h"

#include <string>
#include <string_view>

namespace torvane {

class IniFile;

// A site handed to the program as a file in the `batch` folder: section "Torvane Profile" of an
// INI file, under the profile keys plus PROFILE. Missing keys take the profile defaults ("None
// Entered" and the others), so a file that is not INI at all, or lacks the section, reads as a
// site made only of defaults with no profile name.
struct ImportFile {
    static constexpr const char* kSection = "Torvane Profile";

    std::string profile;     // PROFILE: the name to save the site under; empty: it is not saved
    SiteRecord site;         // url is FORWARD + URL; the description is the DESC value as one line
    std::string name;        // the file's name in the folder
    bool hasSection = false; // it holds a "Torvane Profile" section
    bool isText = true;      // no NUL or other control bytes that no text file holds

    static ImportFile read(const IniFile& ini);
};

// A site as an import file: section "Torvane Profile" with PROFILE and the keys in the order the
// import reads them, so that importing it saves the same profile again. The record's description
// is a memo, as the import's own (the saved line less its last blank).
std::string importFileText(const std::string& profile, const SiteRecord& site);

// Whether bytes can be a text file: none of the control bytes but tab, line ends, form feed and
// the end-of-file mark 0x1A.
bool looksLikeText(std::string_view bytes);

} // namespace torvane
