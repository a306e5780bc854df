#pragma once

#include "app/Command.h"

#include <filesystem>
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace torvane::app {

// The registry behind `Command`: each command's help text and action, by its CLI11 app.
void describe(const CLI::App& app, const CommandHelp& help);
const CommandHelp* helpOf(const CLI::App& app);
const Action* actionOf(const CLI::App& app);
// "Usage: torvane ..." with a line for each form of the command.
std::string usageLine(const CLI::App& app);

// Opens the window on a base directory; returns the exit code.
using OpenWindow = std::function<int(const std::filesystem::path& baseDir)>;

// Parses the command line and runs the command it names, or opens the window when it names none:
// the exit code. Help, the version and usage errors (exit 2, named on standard error with the
// usage line) are answered here.
int runCommandLine(int argc, char** argv, const OpenWindow& openWindow);

} // namespace torvane::app
