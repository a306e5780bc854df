/*
 * Sorts typed engine names into usable and unknown ones, then words the unknown ones as a message.
 * A name is looked up in the catalogue first, then as a definition file on disk; one that fails
 * both is stored with a suggestion. With no engine index the catalogue is empty, so just the file
 * lookup can succeed.
 */
#include "engines/EngineNames.h"

#include "engines/EngineCatalogue.h"
#include "engines/EngineDefinition.h"
#include "util/AsciiCase.h"
#include "util/NearestNames.h"

#include <algorithm>

namespace torvane {

namespace {

std::string trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

} // namespace

EngineNameCheck checkEngineNames(const std::filesystem::path& baseDir,
                                 const std::vector<std::string>& names) {
    const LineList catalogue = EngineCatalogue::load(baseDir);
    // These views point into `catalogue`, which must stay alive and unchanged while they are used.
    const std::vector<std::string_view> known(catalogue.begin(), catalogue.end());
    EngineNameCheck check;
    for (const std::string& typed : names) {
        const std::string name = trimmed(typed);
        if (name.empty())
            continue;
        std::string engine;
        const auto found = std::find_if(known.begin(), known.end(), [&](std::string_view entry) {
            return equalsNoCase(entry, name);
        });
        if (found != known.end()) {
            engine = std::string(*found);
        } else if (const auto file = EngineDefinition::pathFor(baseDir, name);
                   file && std::filesystem::is_regular_file(*file)) {
            engine = name;
        } else {
            const std::vector<std::string> nearest = nearestNames(name, known);
            check.unknown.push_back({name, nearest.empty() ? "" : nearest.front()});
            continue;
        }
        // Compared after the lookup, so "yahoo" and "YAHOO" both become the catalogue's "Yahoo"
        // and are added once.
        if (std::find(check.engines.begin(), check.engines.end(), engine) == check.engines.end())
            check.engines.push_back(engine);
    }
    return check;
}

std::string unknownEnginesMessage(const EngineNameCheck& check) {
    std::string text = check.unknown.size() == 1 ? "no engine named " : "no engines named ";
    for (size_t i = 0; i < check.unknown.size(); ++i) {
        const EngineNameCheck::Unknown& unknown = check.unknown[i];
        // The separator depends on the position: the first name opens with a quote alone, later
        // ones with a comma.
        text += (i ? ", '" : "'") + unknown.name + "'";
        if (!unknown.nearest.empty())
            text += " (nearest: " + unknown.nearest + ")";
    }
    return text;
}

} // namespace torvane
