#include "app/ConsoleHost.h"

#include <csignal>
#include <iostream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace torvane::app {

namespace {

volatile std::sig_atomic_t interruptSeen = 0;

void onSigint(int) {
    interruptSeen = 1;
}

// Runs a program with arguments (no shell) and waits for it: its exit status, or -1 when it
// could not start.
int runAndWait(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ConsoleHost::ConsoleHost() {
    interruptSeen = 0;
    struct sigaction action {};
    action.sa_handler = onSigint;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

ConsoleHost::~ConsoleHost() {
    std::signal(SIGINT, SIG_DFL);
}

bool ConsoleHost::interrupted() const {
    return interruptSeen != 0;
}

void ConsoleHost::processEvents() {
    if (interruptSeen && !interruptHandled_) {
        interruptHandled_ = true;
        if (interruptHandler_)
            interruptHandler_();
    }
}

void ConsoleHost::showMessage(const std::string& text) {
    // The window's request to connect means nothing to a command that runs unattended.
    if (text == "Make sure you have an internet connection established and then hit OK" || quiet_)
        return;
    // The end of a run is part of the command's output; every other message is a remark.
    if (text == "Submission Complete." && !json_)
        std::cout << text << std::endl;
    else if (!text.empty())
        std::cerr << text << std::endl;
}

void ConsoleHost::showError(const std::string& text) {
    std::cerr << "Error: " << text << std::endl;
}

bool ConsoleHost::askYesNo(const std::string& text) {
    std::cerr << text << " (answered No)" << std::endl;
    return false;
}

std::optional<std::string> ConsoleHost::chooseOpenFile(const FileChoice&) {
    return std::nullopt;
}
std::optional<std::string> ConsoleHost::chooseSaveFile(const FileChoice&) {
    return std::nullopt;
}

void ConsoleHost::playSound(const std::string& path) {
    // Plays through ALSA's player when the machine has one; a machine without sound stays silent.
    runAndWait({"aplay", "-q", path});
}

void ConsoleHost::openBrowser(const std::string& url) {
    // The desktop's opener starts the user's browser and returns.
    if (runAndWait({"xdg-open", url}) != 0)
        throw std::runtime_error("Couldn't launch default browser");
}

} // namespace torvane::app
