/*
 * Turns a typed profile name, or the lack of one, into the site a command works on. siteOfCommand
 * reads the last site when no name was given; otherwise savedProfile resolves the name first, so
 * the record is read under the name the store returned and not under the one typed. When a given
 * name yields nothing, the usage error has already been printed.
 */
#include "app/ProfileOption.h"

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "site/ProfileStore.h"
#include "util/NearestNames.h"

#include <CLI/CLI.hpp>

namespace torvane::app {

void addProfileOption(CLI::App& command, std::optional<std::string>& profile) {
    command
        .add_option("--profile", profile,
                    "The saved profile to use; default: the\n"
                    "current site (sites/last.tvx)")
        ->type_name("NAME");
}

std::optional<std::string> savedProfile(const CLI::App& command, const std::string& name) {
    const ProfileStore store(baseDirectory());
    if (std::optional<std::string> found = store.findProfile(name))
        return found;
    const std::vector<std::string> sections = store.sectionNames();
    // These views point into sections, so that vector has to stay alive and unchanged until the
    // hint is built.
    const std::vector<std::string_view> candidates(sections.begin(), sections.end());
    const std::string hint = nearestHint(nearestNames(name, candidates, 3));
    usageError(command,
               "no saved profile named '" + name + "'" + hint + "; torvane site list lists them.");
    return std::nullopt;
}

std::optional<SiteRecord> siteOfCommand(const CLI::App& command,
                                        const std::optional<std::string>& profile) {
    const ProfileStore store(baseDirectory());
    if (!profile)
        return store.readLastSite();
    const std::optional<std::string> name = savedProfile(command, *profile);
    if (!name)
        return std::nullopt;
    return store.readprofile(*name).record;
}

} // namespace torvane::app
