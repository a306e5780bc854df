#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The result links of one JSON answer: the array at `resultsPointer` (a JSON pointer), and in
// each of its objects the text of `linkField` (an entry without one still counts as a result, with
// an empty link). A pointer that leads nowhere means no results. Throws std::runtime_error with
// the reason when the answer is not JSON or the pointer leads to something that is not an array.
std::vector<std::string> jsonResultLinks(std::string_view answer, const std::string& resultsPointer,
                                         const std::string& linkField);

// The text at a JSON pointer of the answer, when the answer is JSON and holds a string there.
std::optional<std::string> jsonText(std::string_view answer, const std::string& pointer);

// The result links of a result page, read as the eight engines' pages are: after each marker the
// link from "http" up to the terminator (or the page's end).
std::vector<std::string> scannedResultLinks(std::string_view page, std::string_view marker,
                                            std::string_view terminator);

// Whether a result link is the site's: its host and path, scheme ignored, begin with the site's,
// at the end of a host or path segment ("example.com" is not "example.community"). Both sides are
// compared with the host in small letters and no closing "/"; a site given without "www." also
// matches the "www." form of its host. An empty site matches nothing.
bool linkIsSite(std::string_view link, std::string_view site);

} // namespace torvane
