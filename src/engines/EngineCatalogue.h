#pragma once

#include "site/LineList.h"

#include <filesystem>
#include <optional>

namespace torvane {

// The data files that name the engines and the site categories, under `data` of the base
// directory. The update server replaces them; the program only reads them.
class EngineCatalogue {
public:
    static constexpr const char* kCategoriesFile = "data/categories.tvx";
    static constexpr const char* kEnginesFile = "data/sites.tvx";
    static constexpr const char* kCustomEnginesFile = "data/custeng.tvx";

    static constexpr const char* kCategoriesMissing =
        "Category Data Missing - Please Re-Install Torvane";
    static constexpr const char* kEnginesMissing =
        "Search Engine Index Missing - Please Re-Install or update datafiles.";

    // Start-up reads these one at a time, because other loading (the last site, the version
    // check) runs between the engine index and the user's own engines.

    // The category texts in file order, or nothing when the file is missing.
    static std::optional<LineList> readCategories(const std::filesystem::path& baseDir);
    // The engine index in file order, or nothing when the file is missing.
    static std::optional<LineList> readEngines(const std::filesystem::path& baseDir);
    // The user's own engines in file order; a missing file gives none.
    static LineList readCustomEngines(const std::filesystem::path& baseDir);

    // Every engine the Engines tab offers: the index followed by the user's engines, in list
    // order (see sortListEntries). Empty when the index is missing.
    static LineList load(const std::filesystem::path& baseDir);
    // The entries of both lists in list order; entries that compare equal keep their order.
    static LineList sorted(const LineList& engines, const LineList& custom);
};

} // namespace torvane
