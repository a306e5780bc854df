#pragma once

#include <string>
#include <string_view>

// The FTP client's rules for the text it puts into addresses and reads from the dialogue: kept
// apart from the client so that they can be read, and tested, without a session.
namespace torvane::ftptext {

// Path segments and file names go into the address percent-encoded, so that no byte of a name
// (";", "?", "#", "%", a space) can change what the address asks for.
std::string percentEncode(std::string_view text);

// A host name, an IPv4 address or a bracketed IPv6 one, each with an optional ":port"; anything
// else (a "/", an "@", a space) would make the address say something other than a server.
bool isServerName(std::string_view server);

// libcurl turns the CR LF line ends of an ASCII transfer into this system's LF; text files here
// keep CR LF, so they are put back.
std::string withNetworkLineEnds(std::string_view text);

// A remark of the network library that shows one of its memory addresses ("0x55d1c2a0"): its
// internals, of no use in a trace and not to be shown to whoever reads one.
bool showsMemoryAddress(std::string_view line);

// The PASS command, whose argument is masked before a line of the dialogue is shown.
bool isPassCommand(std::string_view line);

} // namespace torvane::ftptext
