/*
 * Starts a tinyproxy child on a port the kernel picked, waits until it accepts connections, and
 * ends it in the destructor. `start` makes one attempt and returns false when another port is
 * worth trying; the constructor repeats it. `pid_` is the shared state: positive while there is a
 * child to stop and reap, -1 otherwise.
 */
#include "support/TinyproxyFixture.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace torvane::test {

namespace {

using namespace std::chrono_literals;

int freeLoopbackPort() {
    // Close-on-exec keeps this socket out of child processes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    // 0 means that no port was found; `start` then gives up the attempt.
    return port;
}

// Probes by connecting and closing at once, sending nothing.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

bool TinyproxyFixture::available() {
    return ::access(program, X_OK) == 0;
}

TinyproxyFixture::TinyproxyFixture() {
    if (!available())
        throw std::runtime_error(std::string(program) + " is not installed");
    // The free port can be taken by someone else before the proxy binds it; try a few.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (start())
            return;
    throw std::runtime_error("tinyproxy did not start; its log:\n" + log());
}

TinyproxyFixture::~TinyproxyFixture() {
    stop();
}

bool TinyproxyFixture::start() {
    port_ = freeLoopbackPort();
    if (port_ == 0)
        return false;
    const std::string config = "Port " + std::to_string(port_) +
                               "\n"
                               "Listen 127.0.0.1\n"
                               "Timeout 30\n"
                               "Allow 127.0.0.1\n"
                               "ViaProxyName \"" +
                               viaName +
                               "\"\n"
                               "LogFile \"" +
                               (dir_ / "tinyproxy.log").string() +
                               "\"\n"
                               "LogLevel Info\n"
                               "MaxClients 50\n";
    dir_.write("tinyproxy.conf", config);

    const std::string configPath = (dir_ / "tinyproxy.conf").string();
    // `-d` keeps tinyproxy in the foreground. As a daemon it would leave the process started here,
    // and `pid_` would name one that had already ended.
    const char* argv[] = {program, "-d", "-c", configPath.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its start-up chatter goes to the log folder, not into the test output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open above: standard error copies what standard output is at that moment, so
    // both end up in the file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned =
        ::posix_spawn(&pid_, program, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn leaves the pid unspecified on failure, so it is reset.
        pid_ = -1;
        throw std::runtime_error("cannot start tinyproxy");
    }

    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The proxy ended early, for instance because its port was taken. This is checked before
        // connecting, since another program on that port could answer in its place. waitpid has
        // reaped the child, so its pid must not be signalled again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (accepts(port_))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // Five seconds passed without a connection; the child is ended so that the next attempt can
    // overwrite `pid_`.
    stop();
    return false;
}

void TinyproxyFixture::stop() {
    // Also a guard for `kill`, to which -1 means every process it may signal and 0 the caller's
    // own group.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // waitpid gives 0 while the child still runs. It has two seconds to leave after SIGTERM, then
    // SIGKILL ends it, and the blocking wait reaps it.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    // Makes a second call do nothing.
    pid_ = -1;
}

// The `stdout` file holds standard error as well. A file that does not exist adds nothing.
std::string TinyproxyFixture::log() const {
    return dir_.read("tinyproxy.log") + dir_.read("stdout");
}

} // namespace torvane::test
