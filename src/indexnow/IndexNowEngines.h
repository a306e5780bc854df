#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvane {

// An engine whose definition's METHOD is INDEXNOW.
struct IndexNowEngine {
    std::string name;
    std::string endpoint;      // the definition's ACTION
    std::string engineAddress; // the definition's URL

    bool operator==(const IndexNowEngine&) const = default;
};

// The engine of the shared endpoint: every engine that takes part passes on what it receives,
// so this one alone reaches them all.
inline constexpr const char* kSharedIndexNowEngine = "IndexNow";

// The engines' own endpoints, shipped as definitions but not listed in the catalogue, in the
// order in which they stand in for the shared endpoint when it cannot take a submission.
inline constexpr const char* kOwnIndexNowEngines[] = {"Microsoft Bing", "Yandex", "Seznam.cz",
                                                      "Naver", "Yep"};

// An engine name that has no IndexNow definition.
class NotAnIndexNowEngine : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The engine of that name, from its definition file. Throws NotAnIndexNowEngine when the file
// is missing ("Data file for NAME missing.") or its METHOD is not INDEXNOW.
IndexNowEngine indexNowEngine(const std::filesystem::path& baseDir, const std::string& name);

// The engines of those names; no names: the shared endpoint's engine alone.
std::vector<IndexNowEngine> indexNowEngines(const std::filesystem::path& baseDir,
                                            const std::vector<std::string>& names);

// Every IndexNow engine there is a definition for: those of the catalogue (sites.tvx and
// custeng.tvx) and the engines' own endpoints; the shared one first, the rest by name.
std::vector<IndexNowEngine> availableIndexNowEngines(const std::filesystem::path& baseDir);

// When `chosen` is the shared endpoint alone: the first of the engines' own endpoints that has a
// definition, to try once when the shared endpoint cannot be reached or fails (5xx). Nothing
// otherwise: a user who named engines gets those engines and no others.
std::optional<IndexNowEngine> indexNowFallback(const std::filesystem::path& baseDir,
                                               const std::vector<IndexNowEngine>& chosen);

} // namespace torvane
