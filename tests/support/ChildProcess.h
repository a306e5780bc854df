#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace torvane::test {

// A program started by a test: its own working directory and environment additions, its
// standard output and error kept in files, and a wait that gives up (killing it) after a limit.
// `torvane` gets its working directory as TORVANE_BASE_DIR unless the environment says else.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& workingDir,
                 const std::map<std::string, std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void signal(int number) const;
    // The exit code (128 + signal when it was killed), or -1 when it outlived the limit.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(60));

    // The most memory it held at once (its peak resident set, in bytes), once it has ended.
    size_t peakMemory() const { return peakMemory_; }

    std::string output() const; // standard output so far
    std::string errors() const; // standard error so far

private:
    int pid_ = -1;
    int status_ = -1;
    size_t peakMemory_ = 0;
    std::filesystem::path outFile_;
    std::filesystem::path errFile_;
};

// Runs the `torvane` executable of this build to its end.
struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
CommandResult runTorvane(const std::vector<std::string>& args,
                         const std::filesystem::path& workingDir,
                         const std::map<std::string, std::string>& environment = {});

} // namespace torvane::test
