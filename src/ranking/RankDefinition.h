#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvane {

struct AppSettings;

// A rank engine defined by a file, data/rank/NAME.tvx (the INI dialect), for engines that answer
// through an API or a metasearch instance. Section [Rank]:
//   Caption      the row's label and the reports' (default: NAME)
//   Address      the query address; {phrase} (percent-encoded), {page}, {start}, {count} and
//                {setting:NAME} are filled in for each page
//   PageSize     results asked per page ({count}); default 10
//   FirstPage    what the first page's {page} is: 0 or 1 (default 1)
//   FirstResult  what the first result's {start} is: 0 or 1 (default 0); later pages add PageSize
//   MaxDepth     the deepest the engine answers (default 500; never past the check's 500)
//   MaxPages     pages asked at most (default MaxDepth / PageSize, rounded up)
//   PageDelay    milliseconds to wait between two pages (default 1000)
//   Results, Link  a JSON answer: the JSON pointer to the result array, the field of each
//                result that holds its link
//   ErrorText    a JSON pointer to an error text an answer may carry (for the reason shown)
//   Marker, Terminator  a result page instead: the links scanned as the eight engines' pages
// Section [Headers]: "Name=value" header lines, with {setting:NAME} filled in.
// Section [Status]: "CODE=text", what an answer of that status means for this engine.
struct RankDefinition {
    static constexpr const char* kFolder = "data/rank";
    static constexpr const char* kExtension = ".tvx";

    std::string name;
    std::string caption;
    std::string address;
    std::vector<std::pair<std::string, std::string>> headers;
    int pageSize = 10;
    int firstPage = 1;
    int firstResult = 0;
    int maxDepth = 500;
    int maxPages = 50;
    int pageDelayMs = 1000;
    std::string resultsPointer; // JSON form when not empty
    std::string linkField;
    std::string errorPointer;
    std::string marker; // scan form when the JSON form is not set
    std::string terminator;
    std::map<int, std::string> statusTexts;

    bool json() const { return !resultsPointer.empty(); }

    // Reads data/rank/NAME.tvx under the base directory. Throws std::runtime_error naming the
    // file when it is missing or says nothing usable (no address, no way to read links).
    static RankDefinition load(const std::filesystem::path& baseDir, const std::string& name);
    static RankDefinition parse(const std::string& name, const std::string& bytes);

    // The names of the definitions under data/rank, in name order (byte order of the names).
    static std::vector<std::string> names(const std::filesystem::path& baseDir);

    // The settings the address and headers name that hold no value, in the order named.
    std::vector<std::string> missingSettings(const AppSettings& settings) const;
    // Every setting the address and headers name.
    std::vector<std::string> settingsNamed() const;

    // The address of the page with this index (0 for the first).
    std::string pageAddress(std::string_view phrase, int pageIndex,
                            const AppSettings& settings) const;
    std::vector<std::pair<std::string, std::string>> pageHeaders(const AppSettings& settings) const;
};

// The value of a stored setting by its name (letter case ignored); nothing for an unknown name.
std::optional<std::string> settingValue(const AppSettings& settings, std::string_view name);

} // namespace torvane
