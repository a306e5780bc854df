#include "engines/EngineCatalogue.h"

#include "engines/EngineSelection.h"
#include "site/LineList.h"

namespace torvane {

std::optional<std::vector<std::string>>
EngineCatalogue::readCategories(const std::filesystem::path& baseDir) {
    return readLineList(baseDir / kCategoriesFile);
}

std::optional<std::vector<std::string>>
EngineCatalogue::readEngines(const std::filesystem::path& baseDir) {
    return readLineList(baseDir / kEnginesFile);
}

std::vector<std::string> EngineCatalogue::readCustomEngines(const std::filesystem::path& baseDir) {
    return readLineList(baseDir / kCustomEnginesFile).value_or(std::vector<std::string>{});
}

std::vector<std::string> EngineCatalogue::load(const std::filesystem::path& baseDir) {
    auto engines = readEngines(baseDir);
    if (!engines)
        return {};
    for (std::string& custom : readCustomEngines(baseDir))
        engines->push_back(std::move(custom));
    sortListEntries(*engines);
    return std::move(*engines);
}

} // namespace torvane
