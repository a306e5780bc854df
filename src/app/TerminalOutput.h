#pragma once

namespace torvane::app {

// From now on standard output and standard error show control bytes as \xNN escapes (line feeds
// and tabs pass). The commands print data from files (engine names, addresses, settings, server
// texts): an escape sequence in an engine name must not retitle or reprogram the terminal.
void escapeControlBytesOnOutput();

} // namespace torvane::app
