#pragma once

#include "site/SiteRecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// The site's values a built-in template puts into its address, already form-encoded except the
// category value, which comes from the definition file and is sent as stored.
struct TemplateValues {
    std::string address;
    std::string title;
    std::string description;
    std::string keywords; // keywords 1 to 4, each encoded, joined with "+"
    std::string name;
    std::string email;
    std::string company;
    std::string city;
    std::string state;
    std::string country;
    std::string phone;
    std::string fax;
    std::string categoryValue;
};

// The eighteen engines whose request address is built into the program rather than read from
// their definition. A template is chosen by the engine's exact name, with case.
class BuiltInTemplates {
public:
    // Installation settings: data/hosts.tvx, section [Templates], one key per engine name
    // ("Lycos UK=host[:port]") and the two fixed path segments the engines assigned.
    static constexpr const char* kHostsFile = "data/hosts.tvx";
    static constexpr const char* kHostsSection = "Templates";
    static constexpr const char* kInfospaceSegmentKey = "Infospace segment";
    static constexpr const char* kAnzwersSegmentKey = "Anzwers segment";

    static bool has(std::string_view engine);
    // "http://" + the engine's host + the path and query with the values filled in; nothing when
    // the engine has no template. A host missing from the settings is left empty.
    static std::optional<std::string> address(const std::filesystem::path& baseDir,
                                              std::string_view engine,
                                              const TemplateValues& values);
};

} // namespace torvane
