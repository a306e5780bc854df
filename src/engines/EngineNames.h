#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvane {

// Engine names as a user types them, checked against the catalogue before anything is sent.
struct EngineNameCheck {
    std::vector<std::string> engines; // as the catalogue spells them, first mention kept
    struct Unknown {
        std::string name;
        std::string nearest; // the nearest catalogue name, or empty
    };
    std::vector<Unknown> unknown;
};

// Each name is trimmed and matched without regard to case to the catalogue (the Engines tab's
// list); a name the catalogue lacks but whose definition file exists (an engine's own IndexNow
// endpoint) is taken as written. Empty names are dropped.
EngineNameCheck checkEngineNames(const std::filesystem::path& baseDir,
                                 const std::vector<std::string>& names);

// "no engine named 'Altavista' (nearest: Alta Vista), 'Zzz'": every unknown name of a check.
std::string unknownEnginesMessage(const EngineNameCheck& check);

} // namespace torvane
