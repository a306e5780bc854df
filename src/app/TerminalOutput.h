#pragma once

#include <filesystem>
#include <streambuf>
#include <string>
#include <string_view>

namespace torvane::app {

// Whether the terminal's text (arguments, output) is UTF-8, from the locale (LC_ALL, LC_CTYPE,
// LANG). The C and POSIX locales count as UTF-8: they say nothing of characters past ASCII, and
// the shell, the terminal and the journal of today read them as UTF-8 (cron and systemd start
// programs in them). Any other code set (ISO-8859-1, say) is taken to be near enough to the
// program's windows-1252 for its bytes to pass unchanged both ways.
bool terminalIsUtf8();

// From now on standard output and standard error show control bytes as \xNN escapes (line feeds
// and tabs pass). The commands print data from files (engine names, addresses, settings, server
// texts): an escape sequence in an engine name must not retitle or reprogram the terminal. On a
// UTF-8 terminal the text, windows-1252 as the program keeps it, is also written as UTF-8; the
// five bytes windows-1252 leaves undefined (C1 controls in UTF-8) are escaped too.
void escapeControlBytesOnOutput();

// Text of the program (windows-1252) as that filter writes it: control bytes escaped (but those
// in `keep`), and as UTF-8 on a UTF-8 terminal. For what goes to the terminal past the filter
// (the progress line, which brings its own terminal codes).
std::string forTerminal(std::string_view text, std::string_view keep = {});

// Standard output's buffer before that filter (std::cout's own when none is installed), for text
// that is made for the terminal already: a JSON document. Flush std::cout before writing to it.
std::streambuf* unfilteredStandardOutput();

// A path for a message: written through the filter it shows the path's own bytes (UTF-8), as far
// as windows-1252 holds its characters.
std::string shownPath(const std::filesystem::path& path);

// While one lives, what is written to standard output and error is UTF-8 already (a path, an
// address as typed, a server's words, a message of the argument parser quoting an argument):
// control bytes are still escaped, but nothing is converted.
class Utf8Passage {
public:
    Utf8Passage();
    ~Utf8Passage();
    Utf8Passage(const Utf8Passage&) = delete;
    Utf8Passage& operator=(const Utf8Passage&) = delete;

private:
    bool was_;
};

} // namespace torvane::app
