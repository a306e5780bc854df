#pragma once

#include "site/SiteRecord.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace torvane::app {

// --profile NAME of the commands that work on one site: the saved profile instead of the
// current site.
void addProfileOption(CLI::App& command, std::optional<std::string>& profile);

// The saved profile a name typed on the command line stands for (its name as saved). An unknown
// name is a usage error naming the nearest saved names: it is printed, and nothing is returned.
std::optional<std::string> savedProfile(const CLI::App& command, const std::string& name);

// The site a command works on: the profile named, as loading it in the window makes it the
// current site, else the current site (sites/last.tvx). Nothing, the usage error printed, for
// an unknown name.
std::optional<SiteRecord> siteOfCommand(const CLI::App& command,
                                        const std::optional<std::string>& profile);

} // namespace torvane::app
