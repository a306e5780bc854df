#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace torvane::test {

// A loopback peer for answers no HTTP library would write (endless bodies, giant status lines):
// it accepts each connection on a thread of its own, reads the request's head, and hands the
// socket to the test's function, which writes what it likes. The connection closes when the
// function returns. `stopping()` turns true when the peer is being destroyed, so a function
// that writes for ever can end.
class RawPeer {
public:
    using Serve = std::function<void(int socket, const std::function<bool()>& stopping)>;

    explicit RawPeer(Serve serve);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    std::string url(std::string_view path) const;
    int port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A loopback port that listens and never accepts. Connections complete in the system's queue
// and then hear nothing: a server that has stopped answering. With `fillQueue` the queue is
// filled first, so that further connections cannot even open.
class SilentListener {
public:
    explicit SilentListener(bool fillQueue = false);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::string url(std::string_view path) const;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    int queued_ = -1;
};

// Writes all the bytes unless the peer has gone; false when it has.
bool sendAll(int socket, std::string_view bytes);

// A socket bound to a free loopback port, not yet listening; the port is in `port`.
int bindLoopback(int& port);

} // namespace torvane::test
