#pragma once

#include "site/SiteRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The record's fields by the keys that hold them in a profile (FORWARD, URL, TITLE, DESC, ...):
// the names a user gives to change one field from the command line, and the order in which a
// profile writes them.
struct SiteField {
    std::string_view written; // the key as a profile writes it ("desc", "email", "KEY1")
    std::string_view name;    // the key as shown and read ("DESC", "EMAIL", "KEY1")
    size_t position;          // 0 .. 32, the order of the profile's lines

    // The longest value a profile line keeps whole: the line ("key=value") is cut at 255.
    size_t limit() const;
    std::string& in(SiteRecord& record) const;
    const std::string& in(const SiteRecord& record) const;
};

// The 33 fields in the profile's order.
const std::vector<SiteField>& siteFields();
// The field of a key name, letter case ignored; nullptr when there is none.
const SiteField* findSiteField(std::string_view name);
// The key names as shown, for hints.
std::vector<std::string_view> siteFieldNames();

// Why a value cannot be stored in a field as given, for the user; nothing when it can. A line
// break or NUL would end the profile's line early (the description takes line breaks: they
// become blanks), and a value past the field's limit would be cut without a word.
std::optional<std::string> siteFieldProblem(const SiteField& field, std::string_view value);

// A full web address as the Site Data tab holds it: the scheme ("http://", "https://" or any
// other typed before "://") and the rest; an address without one takes "http://", the tab's own.
void setSiteAddress(SiteRecord& record, std::string_view address);

// The description memo whose saved line is `line`: a save writes each memo line followed by a
// blank, so a line read back for another save loses its last blank first, and the saved line
// comes out as it went in instead of gaining a blank each time.
std::string descriptionMemo(std::string_view line);

} // namespace torvane
