#pragma once

#include "host/Host.h"
#include "site/SiteRecord.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace torvane {

// The entry page of the Page Builder tab: a small HTML file that carries the site's title,
// description and keywords many times over and sends the visitor on to the real home page,
// through a link or, with auto-forward, through a script. Nothing is trimmed; each value is
// escaped for where it stands (HTML text, attribute, the script's string), so data without
// "&", "<", ">", '"' or a backslash goes in byte for byte.
struct EntryPage {
    static constexpr int kKeywordCount = 16;
    static constexpr const char* kUntouchedLink = "http://";

    std::string title;                           // pbtitleedit
    std::array<std::string, kKeywordCount> keys; // pbkey1edit .. pbkey16edit
    std::string description;                     // pbdescedit
    std::string link = kUntouchedLink;           // pburledit
    std::string image;                           // pnimage; empty: no image line
    bool forward = false;                        // forwardcheck

    // Entering the tab: the title, the description and the keywords are taken from the site.
    // The description takes the site's title, not its description; keywords 17 and 18 are not
    // used. The link, the image and the forwarding stay as they are.
    void fillFromSite(const SiteRecord& site);
};

// The save dialog Generate opens.
FileChoice entryPageFileChoice();

// Generate's checks: the message that refuses the inputs, or nothing when the page can be made.
std::optional<std::string> entryPageRefusal(const EntryPage& page);

// The page's bytes, every line ended by CR LF. `makerHomePage` is the address the footer links to.
std::string entryPageText(const EntryPage& page, const std::string& makerHomePage);
std::string entryPageText(const EntryPage& page); // linking to the maker's home page

// Replaces `file` with the page. Throws std::runtime_error naming the file when it cannot be
// written.
void writeEntryPage(const std::filesystem::path& file, const EntryPage& page);

// What Generate says once the page is written, naming the file as it was chosen.
std::string entryPageWrittenMessage(const std::string& fileName);

} // namespace torvane
