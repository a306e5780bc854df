#pragma once

#include "support/TempDir.h"

#include <string>
#include <sys/types.h>

namespace torvane::test {

// A tinyproxy on a free loopback port, started from /usr/bin/tinyproxy in the foreground with a
// configuration of its own in a temporary folder; it accepts only 127.0.0.1. The constructor
// returns when the proxy accepts connections; the destructor stops it.
//
// Requests that went through it carry a Via header naming `viaName`.
class TinyproxyFixture {
public:
    static constexpr const char* program = "/usr/bin/tinyproxy";
    static constexpr const char* viaName = "torvane-test-proxy";

    TinyproxyFixture();
    ~TinyproxyFixture();
    TinyproxyFixture(const TinyproxyFixture&) = delete;
    TinyproxyFixture& operator=(const TinyproxyFixture&) = delete;

    static bool available();

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1"; }
    // The proxy's own log, for a test that fails.
    std::string log() const;

private:
    bool start();
    void stop();

    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace torvane::test
