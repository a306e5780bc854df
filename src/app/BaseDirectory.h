#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace torvane::app {

// The base directory holds everything the program keeps besides its settings: the engine data
// (`data`), the sites, the reports, the batch folder and error.log. The window and every command
// use the same one: --base-dir DIR, else $TORVANE_BASE_DIR, else $XDG_DATA_HOME/torvane
// (~/.local/share/torvane), which is laid out on first use from the installed data. The current
// directory is never taken by accident; file arguments stay relative to it.
std::filesystem::path chooseBaseDirectory(const std::optional<std::string>& option);
// Whether the choice falls to the data home's folder, which is laid out on first use.
bool isDefaultBaseDirectory(const std::optional<std::string>& option);

// The installed engine data (`share/torvane/data` beside the program's `bin`), or in a build
// tree the source's; nothing when neither is there.
std::optional<std::filesystem::path> installedData();

// Lays out a base directory as on first use: the `sites`, `reports` and `batch` folders, a copy
// of the installed data when it has none, and the help pages when its data lacks them.
void layOut(const std::filesystem::path& base);

// The base directory of this run, chosen as the command line was parsed; laid out as it is first
// asked for when so set (so `settings` or `completion` never make one).
const std::filesystem::path& baseDirectory();
void setBaseDirectory(std::filesystem::path base, bool layOutOnFirstUse = false);
// The base directory of this run as chosen, without laying it out: for a command that only
// looks at what is there.
const std::filesystem::path& chosenBaseDirectory();

// Whether the base directory lacks its engine data; says so on standard error, in one line with
// where it looked and how to lay the folder out.
bool dataMissing();

} // namespace torvane::app
