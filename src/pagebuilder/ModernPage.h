#pragma once

#include "pagebuilder/EntryPage.h"
#include "site/SiteRecord.h"

#include <filesystem>
#include <optional>
#include <string>

namespace torvane {

// The modern form of the entry page, beside the classic one: what search engines of today reward
// instead of penalise. A valid HTML5 page in UTF-8 with the title, a meta description, a
// canonical link to the site, Open Graph title, description, address and image, and JSON-LD
// (schema.org WebSite, and Organization from the site's company, address, phone and e-mail where
// they are not placeholders). The keywords are a short visible list, and the visitor goes on
// through a visible link, never by script.
//
// It takes the Page Builder fields (title, description, keywords, link, image; forwarding does
// not apply) and the site's contact details. Site text is windows-1252 and is converted to UTF-8;
// each value is escaped for where it goes: HTML text, an attribute, JSON inside the script
// element.

// Entering the tab with the modern form chosen, or `torvane page --modern`: as the classic page
// (title and keywords from the site), but the description is the site's own description, one line,
// or its title when it has none.
void fillModernPageFromSite(EntryPage& page, const SiteRecord& site);

// What the description box is filled with for the modern form.
std::string modernPageDescription(const SiteRecord& site);

// Generate's checks for the modern form: a title, and a link that is a full http or https
// address (the canonical link and the Open Graph address must be absolute).
std::optional<std::string> modernPageRefusal(const EntryPage& page);

// The page's bytes (UTF-8, LF line ends).
std::string modernPageText(const EntryPage& page, const SiteRecord& site);

// Replaces `file` with the page. Throws std::runtime_error naming the file when it cannot be
// written.
void writeModernPage(const std::filesystem::path& file, const EntryPage& page,
                     const SiteRecord& site);

} // namespace torvane
