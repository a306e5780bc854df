#pragma once

#include <streambuf>

namespace torvane::app {

// From now on standard output and standard error show control bytes as \xNN escapes (line feeds
// and tabs pass). The commands print data from files (engine names, addresses, settings, server
// texts): an escape sequence in an engine name must not retitle or reprogram the terminal.
void escapeControlBytesOnOutput();

// Standard output's buffer before that filter (std::cout's own when none is installed), for text
// that is made for the terminal already: a JSON document. Flush std::cout before writing to it.
std::streambuf* unfilteredStandardOutput();

} // namespace torvane::app
