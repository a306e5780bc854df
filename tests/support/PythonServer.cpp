/*
 * Starts a Python script as a child process and waits until it reports its port through a file.
 * The child's standard input is a pipe held by the object, and its output goes to a log that is
 * quoted when the start fails. Both the destructor and a failed start end in stop(), which resets
 * each handle to -1 so that nothing is released twice.
 */
#include "support/PythonServer.h"

#include "util/FileIo.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace torvane::test {

namespace {

std::string python() {
    if (const char* chosen = std::getenv("TORVANE_PYTHON"))
        return chosen;
    // The system's interpreter has the distribution's server libraries; one on PATH may not.
    if (::access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    // A bare name, which posix_spawnp looks up on PATH.
    return "python3";
}

} // namespace

PythonServer::PythonServer(std::string_view what, std::string_view script,
                           const std::vector<std::string>& args) {
    dir_.write("server.py", script);
    std::filesystem::create_directories(folder());

    int fds[2];
    // Without close-on-exec the child would inherit the pipe's write end too and never see its
    // input close.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for the " + std::string(what));
    stdinPipe_ = fds[1];

    std::vector<std::string> words = {python(), (dir_ / "server.py").string(), folder().string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must not change until the spawn is done.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string logFile = (dir_ / "server.log").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Comes after descriptor 1 is opened, so that errors join the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        ::posix_spawnp(&pid_, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (spawned != 0) {
        ::close(stdinPipe_);
        stdinPipe_ = -1;
        throw std::runtime_error("cannot start " + words[0] + " for the " + std::string(what));
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto port = readFile(folder() / "port")) {
            port_ = std::stoi(*port);
            return;
        }
        int status = 0;
        // The child has exited and is reaped here; clearing the pid keeps stop() from signalling
        // it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string output = log();
    // A destructor does not run when its constructor throws, so the child is ended here.
    stop();
    throw std::runtime_error("the " + std::string(what) + " did not start: " + output);
}

PythonServer::~PythonServer() {
    stop();
}

void PythonServer::stop() {
    if (stdinPipe_ >= 0) {
        ::close(stdinPipe_);
        stdinPipe_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Waits again if a signal interrupted the call.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

} // namespace torvane::test
