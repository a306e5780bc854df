#pragma once

#include <string_view>

namespace torvane {

// The ordinal, counted from 1, of the first result link on a result page that contains the site,
// or 0 when none does.
//
// A result is found by its engine's `marker`; its link is the text from the first "http:" after
// the marker up to the next `terminator` (or to the end of the page when no terminator follows).
// The next result is looked for from the terminator on. The site is compared without regard to
// the case of A to Z; "http:" and the markers are matched exactly, so a link whose scheme is in
// capitals is no link. An empty site is never found, and an empty marker matches nothing.
//
// The page is read in one pass from front to back, so the time grows with the page, not with
// the page times the number of results.
int FindSitePosition(std::string_view page, std::string_view marker, std::string_view terminator,
                     std::string_view site) noexcept;

} // namespace torvane
