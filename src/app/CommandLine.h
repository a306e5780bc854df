#pragma once

#include "app/Command.h"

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

// Parses the command line of a headless command and runs it: the exit code. Help, the version,
// usage errors (exit 2, named on standard error with the usage line) are answered here.
int runCommandLine(int argc, char** argv);

} // namespace torvane::app
