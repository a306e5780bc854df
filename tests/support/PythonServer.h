#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace torvane::test {

// A loopback server written as a Python script, run by the system's interpreter (which has the
// distribution's server libraries) for the life of the object.
//
// The script gets a folder of its own as its first argument, then `args`. It binds a free
// loopback port, writes the port number to FOLDER/port once it listens (written elsewhere and
// renamed, so it is never read half-written), and stops when its standard input closes. The
// constructor returns once the port is there; the destructor stops the server.
class PythonServer {
public:
    PythonServer(std::string_view what, std::string_view script,
                 const std::vector<std::string>& args = {});
    ~PythonServer();
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    int port() const { return port_; }
    // The script's folder.
    std::filesystem::path folder() const { return dir_ / "state"; }
    // What the server wrote to its standard output and error so far.
    std::string log() const { return dir_.read("server.log"); }

private:
    void stop();

    TempDir dir_;
    pid_t pid_ = -1;
    int stdinPipe_ = -1; // closing it tells the server to stop
    int port_ = 0;
};

} // namespace torvane::test
