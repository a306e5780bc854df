#pragma once

#include <string>
#include <vector>

namespace torvane::app {

// One headless subcommand of `torvane`. Each lives in its own file and registers itself with a
// static `CommandRegistration`, so adding a command touches no other file.
struct Command {
    std::string name;
    std::string usage;   // "request ENGINE [--profile NAME]"
    std::string summary; // one or more lines for --help
    int (*run)(const std::vector<std::string>& args);
};

std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// The names of an --engines NAME,NAME... argument, empty ones dropped.
std::vector<std::string> splitNames(const std::string& text);

// Exit codes shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

} // namespace torvane::app
