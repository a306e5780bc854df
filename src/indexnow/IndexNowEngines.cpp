/*
 * Turns engine names into IndexNow endpoints by reading the engines' definition files. The lookups
 * share `readEngine`, which gives nothing for a missing definition or another METHOD. For names a
 * user chose, that becomes an exception; the list of available engines and the fallback just pass
 * over such names.
 */
#include "indexnow/IndexNowEngines.h"

#include "engines/EngineCatalogue.h"
#include "engines/EngineDefinition.h"
#include "indexnow/IndexNowRequest.h"
#include "util/AsciiCase.h"

#include <algorithm>

namespace torvane {

namespace {

std::optional<IndexNowEngine> readEngine(const std::filesystem::path& baseDir,
                                         const std::string& name) {
    const auto definition = EngineDefinition::open(baseDir, name);
    if (!definition || !isIndexNowMethod(definition->method()))
        return std::nullopt;
    return IndexNowEngine{name, definition->action(), definition->engineAddress()};
}

} // namespace

IndexNowEngine indexNowEngine(const std::filesystem::path& baseDir, const std::string& name) {
    // Opened here only to tell a missing file from one with another METHOD, which `readEngine`
    // does not distinguish.
    if (!EngineDefinition::open(baseDir, name))
        throw NotAnIndexNowEngine("Data file for " + name + " missing.");
    if (auto engine = readEngine(baseDir, name))
        return *engine;
    throw NotAnIndexNowEngine(name + " is not an IndexNow engine (its METHOD is not INDEXNOW).");
}

std::vector<IndexNowEngine> indexNowEngines(const std::filesystem::path& baseDir,
                                            const std::vector<std::string>& names) {
    if (names.empty())
        return {indexNowEngine(baseDir, kSharedIndexNowEngine)};
    std::vector<IndexNowEngine> engines;
    for (const std::string& name : names) {
        IndexNowEngine engine = indexNowEngine(baseDir, name);
        // A name given twice is kept once, at its first place. One bad name throws and no list is
        // returned.
        if (std::find(engines.begin(), engines.end(), engine) == engines.end())
            engines.push_back(std::move(engine));
    }
    return engines;
}

std::vector<IndexNowEngine> availableIndexNowEngines(const std::filesystem::path& baseDir) {
    std::vector<std::string> names = EngineCatalogue::load(baseDir);
    names.insert(names.end(), std::begin(kOwnIndexNowEngines), std::end(kOwnIndexNowEngines));
    std::vector<IndexNowEngine> engines;
    for (const std::string& name : names) {
        // The catalogue may already hold one of the engines' own names, so a name that was added
        // is not read again.
        const bool seen = std::any_of(engines.begin(), engines.end(),
                                      [&](const IndexNowEngine& e) { return e.name == name; });
        if (!seen)
            if (auto engine = readEngine(baseDir, name))
                engines.push_back(std::move(*engine));
    }
    std::sort(engines.begin(), engines.end(), [](const IndexNowEngine& a, const IndexNowEngine& b) {
        const bool aShared = a.name == kSharedIndexNowEngine;
        const bool bShared = b.name == kSharedIndexNowEngine;
        // When just one of the two is the shared engine, it goes first. Otherwise the names decide
        // with case folded, so "yandex" sorts before "Yep".
        if (aShared != bShared)
            return aShared;
        return foldCase(a.name) < foldCase(b.name);
    });
    return engines;
}

std::optional<IndexNowEngine> indexNowFallback(const std::filesystem::path& baseDir,
                                               const std::vector<IndexNowEngine>& chosen) {
    if (chosen.size() != 1 || chosen.front().name != kSharedIndexNowEngine)
        return std::nullopt;
    // The array's order is the order of preference; an engine without a usable definition is
    // skipped.
    for (const char* name : kOwnIndexNowEngines)
        if (auto engine = readEngine(baseDir, name))
            return engine;
    return std::nullopt;
}

} // namespace torvane
