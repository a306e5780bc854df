#pragma once

// What every `--json` of the commands shares. A command with --json prints one JSON document on
// standard output and nothing else there (its messages and progress go to standard error); keys
// are lower camelCase, times ISO 8601 in UTC ("2026-12-17T09:30:00Z"), outcomes lowercase words,
// and the exit code is the one the command has without --json.

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace torvane::app {

// A document keeps its keys in the order the command puts them (the site before its engines, an
// outcome before its reason), as the README's examples show them.
using Json = nlohmann::ordered_json;

// Stored text (windows-1252 bytes, as in the files) as a JSON string: each byte becomes its
// character, in UTF-8. Every byte has one, so no text is lost or replaced.
Json jsonText(std::string_view bytes);

// Text the program keeps in UTF-8 (IndexNow's addresses, an endpoint's own words) as a JSON
// string: its UTF-8 as it is; a byte that is no part of a UTF-8 sequence (a server's stray
// windows-1252) is taken as its windows-1252 character, so nothing is dropped.
Json jsonUtf8(std::string_view text);

// "2026-12-17T09:30:00Z".
std::string jsonTime(std::chrono::system_clock::time_point when);

// Prints `document` on standard output, indented by two spaces, with a line feed after it. The
// document is UTF-8 already and JSON escapes control characters itself, so it goes out past the
// terminal filter (which would read its bytes as windows-1252 once more).
void printJson(const Json& document);

} // namespace torvane::app
