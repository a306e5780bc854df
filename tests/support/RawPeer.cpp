/*
 * Provides socket helpers and two peers for client tests: one runs a test's function on each
 * connection, the other listens without ever accepting. Both get their port from bindLoopback().
 * RawPeer uses an acceptor thread plus a thread per connection, all watching one atomic flag that
 * its destructor sets before joining them.
 */
#include "support/RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace torvane::test {

namespace {

std::string loopbackUrl(int port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// Reads until the end of the request's head (a request body, if any, is left unread).
void readHead(int socket, const std::function<bool()>& stopping) {
    std::string head;
    // The end is sought in all bytes so far, as it may be split between reads. The 20 ms poll
    // below lets a silent client's thread notice the stop.
    while (!stopping() && head.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{socket, POLLIN, 0};
        if (::poll(&readable, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace

int bindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("cannot make a socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the zeroed address is 0, which asks the system for a free one; getsockname then
    // writes the chosen port into the same struct.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind a loopback port");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
// vanished peer into an error return instead of a SIGPIPE that would end the test program. Empty
// input gives true.
bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

struct RawPeer::Impl {
    // May run on several connection threads at once, so state the function shares needs its own
    // locking.
    Serve serve;
    int fd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex mutex;
    // Finished threads stay here too, until the destructor joins them.
    std::list<std::thread> connections;

    void acceptLoop() {
        const std::function<bool()> isStopping = [this] { return stopping.load(); };
        while (!stopping) {
            pollfd listening{fd, POLLIN, 0};
            if (::poll(&listening, 1, 20) <= 0)
                continue;
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard lock(mutex);
            // The stop check is copied into the thread, as the local one ends with acceptLoop().
            connections.emplace_back([this, client, isStopping] {
                readHead(client, isStopping);
                serve(client, isStopping);
                ::shutdown(client, SHUT_RDWR);
                ::close(client);
            });
        }
    }
};

RawPeer::RawPeer(Serve serve) : impl_(std::make_unique<Impl>()) {
    impl_->serve = std::move(serve);
    impl_->fd = bindLoopback(impl_->port);
    if (::listen(impl_->fd, 16) != 0)
        throw std::runtime_error("the raw peer cannot listen");
    impl_->acceptor = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

// The acceptor is joined first, so the list can no longer grow while it is walked without the
// lock. A serve function that ignores `stopping` holds up the destructor.
RawPeer::~RawPeer() {
    impl_->stopping = true;
    impl_->acceptor.join();
    for (std::thread& connection : impl_->connections)
        connection.join();
    ::close(impl_->fd);
}

std::string RawPeer::url(std::string_view path) const {
    return loopbackUrl(impl_->port, path);
}

int RawPeer::port() const {
    return impl_->port;
}

SilentListener::SilentListener(bool fillQueue) {
    fd_ = bindLoopback(port_);
    // A backlog of 0 leaves room for one waiting connection; once it is taken the system drops
    // the opening packets of any other, and the client's connect waits for ever.
    if (::listen(fd_, 0) != 0)
        throw std::runtime_error("the silent listener cannot listen");
    if (fillQueue) {
        // The system completes this connection without an accept, and it must stay open to keep
        // its place in the queue.
        queued_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        if (queued_ < 0 ||
            ::connect(queued_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot fill the silent listener's queue");
    }
}

SilentListener::~SilentListener() {
    if (queued_ >= 0)
        ::close(queued_);
    ::close(fd_);
}

std::string SilentListener::url(std::string_view path) const {
    return loopbackUrl(port_, path);
}

} // namespace torvane::test
