/*
 * Turns an engine's ini definition into a checked RankDefinition, and from that builds the address
 * and headers for one page of results. Reading comes first: `load` finds the bytes and `parse`
 * clamps the numbers and throws when the definition could not be used. After that the object is
 * only read, and placeholders stay in its address and header texts until a page is asked for. The
 * settings scan and the filling both go over those same texts, so a caller can learn which
 * settings have no value before it builds a request.
 */
#include "ranking/RankDefinition.h"

#include "settings/SettingFields.h"
#include "site/IniFile.h"
#include "util/FileIo.h"
#include "util/PercentEncoding.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <system_error>

namespace torvane {

namespace {

constexpr std::string_view kSection = "Rank";
constexpr std::string_view kSettingOpen = "{setting:";

// The whole text must be a number, otherwise the fallback stands: "10x", "+5" and a number too
// long for an int all give it. A number outside the range is moved to the nearer end instead, so
// PageSize=0 gives 1 and PageSize=900 gives 500.
int numberOr(const IniFile& ini, std::string_view key, int fallback, int lowest, int highest) {
    const std::string text = ini.readString(kSection, key, "");
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return fallback;
    return std::clamp(value, lowest, highest);
}

// The phrase as a query value: letters, digits and "-._~" as they are, every other byte %XX.
std::string queryValue(std::string_view phrase) {
    std::string out;
    for (const char c : phrase) {
        // A char may be signed, so the byte is made unsigned before it is escaped. A space becomes
        // %20, and a UTF-8 letter becomes one escape per byte.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~')
            out += c;
        else
            appendPercentEscape(out, byte);
    }
    return out;
}

// Calls `found` with the name of every {setting:NAME} in the text, in order.
template <typename Found> void eachSetting(std::string_view text, Found found) {
    size_t at = text.find(kSettingOpen);
    while (at != std::string_view::npos) {
        const size_t start = at + kSettingOpen.size();
        const size_t close = text.find('}', start);
        // An opening without its "}" ends the scan, since no later one could be closed either.
        if (close == std::string_view::npos)
            return;
        found(text.substr(start, close - start));
        at = text.find(kSettingOpen, close);
    }
}

// The text with each placeholder replaced; {setting:NAME} by the setting's value as it is.
std::string filled(std::string_view text, const std::map<std::string_view, std::string>& values,
                   const AppSettings& settings) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        // Leaving the loop here or at an unclosed "{" keeps `at` on the first character not yet
        // copied, and the append after the loop takes the rest unchanged.
        if (open == std::string_view::npos)
            break;
        const size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            break;
        out.append(text.substr(at, open - at));
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        if (inside.starts_with("setting:")) {
            std::string value = settingValue(settings, inside.substr(8)).value_or("");
            // An instance address typed with its closing "/" before a path that starts with one.
            if (value.ends_with('/') && text.substr(close + 1).starts_with('/'))
                value.pop_back();
            out += value;
        } else if (const auto value = values.find(inside); value != values.end()) {
            out += value->second;
        } else {
            out.append(text.substr(open, close + 1 - open)); // not ours: as written
        }
        at = close + 1;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

} // namespace

// An unknown name gives nothing, while a known setting left blank gives an empty text.
std::optional<std::string> settingValue(const AppSettings& settings, std::string_view name) {
    if (const SettingField* field = findSettingField(name))
        return field->text(settings);
    return std::nullopt;
}

RankDefinition RankDefinition::parse(const std::string& name, const std::string& bytes) {
    const IniFile ini = IniFile::fromBytes(bytes);
    RankDefinition d;
    d.name = name;
    d.caption = ini.readString(kSection, "Caption", name);
    // The fallback above covers a missing key; this covers a Caption that is there but blank.
    if (d.caption.empty())
        d.caption = name;
    d.address = ini.readString(kSection, "Address", "");
    d.pageSize = numberOr(ini, "PageSize", 10, 1, 500);
    d.firstPage = numberOr(ini, "FirstPage", 1, 0, 1);
    d.firstResult = numberOr(ini, "FirstResult", 0, 0, 1);
    d.maxDepth = numberOr(ini, "MaxDepth", 500, 1, 500);
    // By default, as many pages as reach MaxDepth, rounded up: depth 25 with 10 a page gives (25 +
    // 9) / 10 = 3. Both numbers must be read before this line, and the lower limit of 1 on
    // PageSize keeps the division valid.
    d.maxPages = numberOr(ini, "MaxPages", (d.maxDepth + d.pageSize - 1) / d.pageSize, 1, 500);
    d.pageDelayMs = numberOr(ini, "PageDelay", 1000, 0, 60000);
    d.resultsPointer = ini.readString(kSection, "Results", "");
    d.linkField = ini.readString(kSection, "Link", "");
    d.errorPointer = ini.readString(kSection, "ErrorText", "");
    d.marker = ini.readString(kSection, "Marker", "");
    d.terminator = ini.readString(kSection, "Terminator", "");
    for (const std::string& key : ini.sectionKeys("Headers"))
        d.headers.emplace_back(key, ini.readString("Headers", key, ""));
    for (const std::string& key : ini.sectionKeys("Status")) {
        int code = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), code);
        // A key that is not wholly a number, such as "4xx", is passed over without an error.
        if (error == std::errc() && end == key.data() + key.size())
            d.statusTexts[code] = ini.readString("Status", key, "");
    }

    const std::string file = std::string(kFolder) + "/" + name + kExtension;
    if (d.address.empty())
        throw std::runtime_error(file + " gives no Address");
    // FindSitePosition returns 0 for an empty marker, and an empty terminator would cut each link
    // down to nothing, so such a definition is refused here rather than read as "not found".
    if (d.json() ? d.linkField.empty() : (d.marker.empty() || d.terminator.empty()))
        throw std::runtime_error(file + " says neither Results and Link nor Marker and " +
                                 "Terminator: it cannot read result links");
    return d;
}

RankDefinition RankDefinition::load(const std::filesystem::path& baseDir, const std::string& name) {
    const std::filesystem::path path = baseDir / kFolder / (name + kExtension);
    const std::optional<std::string> bytes = readFile(path);
    if (!bytes)
        throw std::runtime_error("There is no rank engine " + name + " (" + kFolder + "/" + name +
                                 kExtension + ")");
    return parse(name, *bytes);
}

// A folder that cannot be opened gives an empty list, not an exception. The names come without
// their extension, as `load` expects them, and are sorted because a directory is listed in no set
// order.
std::vector<std::string> RankDefinition::names(const std::filesystem::path& baseDir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(baseDir / kFolder, error)) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_regular_file(error) && path.extension() == kExtension)
            names.push_back(path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each name once, in order of first mention, the address before the headers.
std::vector<std::string> RankDefinition::settingsNamed() const {
    std::vector<std::string> named;
    const auto add = [&named](std::string_view setting) {
        if (std::find(named.begin(), named.end(), setting) == named.end())
            named.emplace_back(setting);
    };
    eachSetting(address, add);
    for (const auto& header : headers)
        eachSetting(header.second, add);
    return named;
}

std::vector<std::string> RankDefinition::missingSettings(const AppSettings& settings) const {
    std::vector<std::string> missing;
    // A name that no setting has counts as missing too, just like a blank one: `filled` would put
    // nothing in its place.
    for (const std::string& setting : settingsNamed())
        if (settingValue(settings, setting).value_or("").empty())
            missing.push_back(setting);
    return missing;
}

// `pageIndex` counts from 0. With FirstPage 1, FirstResult 0 and PageSize 10, index 2 gives page 3
// and start 20; FirstResult 1 would make the start 21.
std::string RankDefinition::pageAddress(std::string_view phrase, int pageIndex,
                                        const AppSettings& settings) const {
    const std::map<std::string_view, std::string> values = {
        {"phrase", queryValue(phrase)},
        {"page", std::to_string(firstPage + pageIndex)},
        {"start", std::to_string(firstResult + pageIndex * pageSize)},
        {"count", std::to_string(pageSize)},
    };
    return filled(address, values, settings);
}

std::vector<std::pair<std::string, std::string>>
RankDefinition::pageHeaders(const AppSettings& settings) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [header, value] : headers)
        out.emplace_back(header, filled(value, {}, settings));
    return out;
}

} // namespace torvane
