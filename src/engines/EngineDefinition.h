#pragma once

#include "site/IniFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// A fixed form field an engine wants with every request.
struct ExtraField {
    std::string name;
    std::string value;

    bool operator==(const ExtraField&) const = default;
};

// One engine's definition file, data/<engine name>.tvx, in the INI dialect:
//   [SITE]        ACTION (request address), METHOD ("POST"/"GET"), URL (engine address for the log)
//   [Fields]      URL, TITLE, NAME, EMAIL, COMPANY, ADDRESS, CITY, STATE, ZIP, COUNTRY, PHONE,
//                 FAX, DESC, KEYWORDS, category: the engine's form-field name for each value
//   [Categories]  "0" .. "138": the engine's own value for each entry of the category table
//   [ExtraFields] extrafields (the count, required) and Extra1 .. ExtraN ("name,value")
// Every missing key reads as empty. The file is read afresh for each use, so an update made
// during a run takes effect at the engine's next request.
class EngineDefinition {
public:
    // The definition file of an engine. A name holding a folder separator has no definition: an
    // engine name comes from downloaded data and must not reach outside `data`.
    static std::optional<std::filesystem::path> pathFor(const std::filesystem::path& baseDir,
                                                        std::string_view engine);
    // Reads the engine's definition, or nothing when its file does not exist.
    static std::optional<EngineDefinition> open(const std::filesystem::path& baseDir,
                                                const std::string& engine);
    static EngineDefinition fromBytes(std::string engine, std::string bytes);

    const std::string& engine() const { return engine_; }

    std::string action() const { return ini_.readString("SITE", "ACTION", ""); }
    std::string method() const { return ini_.readString("SITE", "METHOD", ""); }
    std::string engineAddress() const { return ini_.readString("SITE", "URL", ""); }

    // The engine's form-field name for a value ("URL", "TITLE", ..., "category"); empty when the
    // value is not sent.
    std::string fieldName(std::string_view key) const { return ini_.readString("Fields", key, ""); }
    // The engine's value for a category index; empty when the definition has none.
    std::string categoryValue(int index) const;
    // The extra fields in order: the count is `extrafields` modulo 256; an empty entry or one
    // without a comma adds nothing; name and value are split at the first comma. Throws
    // std::runtime_error naming the value and the engine when the count is not a whole number.
    std::vector<ExtraField> extraFields() const;

private:
    EngineDefinition(std::string engine, IniFile ini);

    std::string engine_;
    IniFile ini_;
};

} // namespace torvane
