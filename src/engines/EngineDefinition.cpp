#include "engines/EngineDefinition.h"

#include "util/FileIo.h"

#include <stdexcept>

namespace torvane {

namespace {

// `extrafields` as a whole number: optional leading blanks, an optional sign, decimal digits,
// within 32 bits.
std::optional<int> parseWholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

EngineDefinition::EngineDefinition(std::string engine, IniFile ini)
    : engine_(std::move(engine)), ini_(std::move(ini)) {}

std::optional<std::filesystem::path> EngineDefinition::pathFor(const std::filesystem::path& baseDir,
                                                               std::string_view engine) {
    // Backslashes separate folders in names written on other systems, so they count too.
    if (engine.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    std::string file(engine);
    file += ".tvx";
    return baseDir / "data" / file;
}

std::optional<EngineDefinition> EngineDefinition::open(const std::filesystem::path& baseDir,
                                                       const std::string& engine) {
    // The run opens one of these for every engine of every site: one open, no separate look at
    // the file first.
    const auto path = pathFor(baseDir, engine);
    if (!path)
        return std::nullopt;
    std::optional<std::string> bytes = readFile(*path);
    if (!bytes)
        return std::nullopt;
    return EngineDefinition(engine, IniFile::fromBytes(std::move(*bytes)));
}

EngineDefinition EngineDefinition::fromBytes(std::string engine, std::string bytes) {
    return EngineDefinition(std::move(engine), IniFile::fromBytes(std::move(bytes)));
}

std::string EngineDefinition::categoryValue(int index) const {
    return ini_.readString("Categories", std::to_string(index), "");
}

std::vector<ExtraField> EngineDefinition::extraFields() const {
    const std::string text = ini_.readString("ExtraFields", "extrafields", "");
    const auto count = parseWholeNumber(text);
    if (!count)
        throw std::runtime_error("'" + text +
                                 "' is not a valid number of extra fields (extrafields)" +
                                 " in the data file for " + engine_ + ".");
    // The count is held in 8 bits: only its value modulo 256 counts.
    const int n = static_cast<int>(static_cast<unsigned>(*count) & 0xFFu);
    std::vector<ExtraField> fields;
    for (int k = 1; k <= n; ++k) {
        const std::string entry = ini_.readString("ExtraFields", "Extra" + std::to_string(k), "");
        const size_t comma = entry.find(',');
        if (comma == std::string::npos)
            continue;
        fields.push_back({entry.substr(0, comma), entry.substr(comma + 1)});
    }
    return fields;
}

} // namespace torvane
