/*
 * Starts a program with posix_spawn and sends its output to temporary files, so a child that
 * prints a lot never blocks for want of a reader. The constructor prepares files, arguments and
 * environment and starts the child; wait polls for its end, and output and errors read the files
 * at any time. status_ stays at -1 until wait has collected the child, and both wait and the
 * destructor use it to avoid collecting it twice.
 */
#include "support/ChildProcess.h"

#include "util/FileIo.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace torvane::test {

namespace {

// mkstemp creates the file and writes the unique name into `pattern`. The descriptor is closed
// because the child opens the file again by name.
std::filesystem::path outputFile(const char* kind) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("torvane-") + kind + "-XXXXXX"))
            .string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("cannot make an output file");
    ::close(fd);
    return pattern;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& workingDir,
                           const std::map<std::string, std::string>& environment)
    : outFile_(outputFile("out")), errFile_(outputFile("err")) {
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // argv only points into argStrings, so that vector must be complete before the pointers are
    // taken and must live until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Later writes win: the inherited environment, then the base directory, then the caller's own
    // entries.
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t eq = text.find('=');
        if (eq != std::string::npos)
            merged[text.substr(0, eq)] = text.substr(eq + 1);
    }
    // The tests of the commands run each in its base directory, the folder they start in,
    // unless they choose another; none reaches the user's own (~/.local/share/torvane).
    if (program == TORVANE_BINARY)
        merged["TORVANE_BASE_DIR"] = std::filesystem::absolute(workingDir).string();
    for (const auto& [name, value] : environment)
        merged[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // No O_CREAT is needed, as outputFile has already made both files.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    const int spawned =
        ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
    // A child that was never collected is killed and then waited for, so that no zombie stays
    // behind.
    if (status_ < 0 && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(outFile_, ignored);
    std::filesystem::remove(errFile_, ignored);
}

void ChildProcess::signal(int number) const {
    ::kill(pid_, number);
}

int ChildProcess::wait(std::chrono::milliseconds limit) {
    if (status_ >= 0)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int raw = 0;
        struct rusage usage {};
        const pid_t done = ::wait4(pid_, &raw, WNOHANG, &usage);
        if (done == pid_) {
            // Linux gives ru_maxrss in kilobytes.
            peakMemory_ = static_cast<size_t>(usage.ru_maxrss) * 1024;
            // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return status_;
        }
        // The child keeps running after this -1, so wait may be called again; otherwise the
        // destructor ends it.
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ChildProcess::output() const {
    return readFile(outFile_).value_or("");
}
std::string ChildProcess::errors() const {
    return readFile(errFile_).value_or("");
}

CommandResult runTorvane(const std::vector<std::string>& args,
                         const std::filesystem::path& workingDir,
                         const std::map<std::string, std::string>& environment) {
    ChildProcess child(TORVANE_BINARY, args, workingDir, environment);
    CommandResult result;
    // Past the default limit this is -1, the output is what was written so far, and the child is
    // killed on return.
    result.exitCode = child.wait();
    result.out = child.output();
    result.err = child.errors();
    return result;
}

} // namespace torvane::test
