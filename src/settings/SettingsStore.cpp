/*
 * Keeps the program's settings as text in one file of the user's configuration folder and turns
 * them to and from AppSettings. The store object holds nothing but the path, so a read parses the
 * file again and a write reads it, changes lines in memory and then replaces it. The table from
 * settingFields() drives both load and save, which keeps the two in step; the rank limits, whose
 * names are open-ended, are handled apart under a common prefix. Names and values are checked
 * before they reach the file's lines, and numbers pass through a strict parser.
 */
#include "settings/SettingsStore.h"

#include "settings/SettingFields.h"
#include "settings/SettingsFile.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace torvane {

namespace {

// HOME wins over the password database; set but empty, it counts as unset.
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // The entry lies in storage that a later getpwuid may overwrite; the returned path is a copy.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    // An empty path here would make the settings file relative to the working directory.
    throw std::runtime_error("Cannot find the home folder for the settings file");
}

std::filesystem::path configFolder() {
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base directory rules ask.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        std::filesystem::path folder(config);
        if (folder.is_absolute())
            return folder;
    }
    return homeFolder() / ".config";
}

void checkWritable(std::string_view name, std::string_view value) {
    const auto breaksLine = [](std::string_view text) {
        // The length 3 is given because a view built from the bare literal would end before its
        // NUL, and NUL would then pass.
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    // A leading "[" would make the line look like a subkey line, and a "=" would blur where the
    // name ends.
    if (name.empty() || name.front() == '[' || name.find('=') != std::string_view::npos ||
        breaksLine(name))
        throw std::invalid_argument("A setting cannot be named \"" + std::string(name) + "\"");
    if (breaksLine(value))
        throw std::invalid_argument("The value of " + std::string(name) +
                                    " cannot hold a line break");
}

// A flag takes 1 to tick and 0 to clear; any other number leaves it as it was.
void decodeFlag(int number, bool& flag) {
    if (number == 1)
        flag = true;
    else if (number == 0)
        flag = false;
}

} // namespace

std::string notAnIntegerMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value.";
}

// Takes off the sign, then the "0x", and parses the digits left: "-0x1F" becomes 31 in base 16,
// then -31.
std::optional<int> parseStoredNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // "0x" with no digits stays decimal; parsing then stops at the "x" and the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars accepts no sign of its own here, so "--1" and "0x-1" are refused.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    // Wider than int, since "-2147483648" has a magnitude one above the largest int.
    long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The whole text must be used up: "80 " and "12abc" are refused.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    // "0xFFFFFFFF" is 4294967295 and is refused, not wrapped to -1.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::filesystem::path SettingsStore::defaultPath() {
    return configFolder() / "Software" / "Quillon" / "Torvane.ini";
}

SettingsStore::SettingsStore() : SettingsStore(defaultPath()) {}

SettingsStore::SettingsStore(std::filesystem::path file) : path_(std::move(file)) {}

std::string SettingsStore::readString(std::string_view subkey, std::string_view name,
                                      std::string_view fallback) const {
    return SettingsFile::read(path_).value(subkey, name).value_or(std::string(fallback));
}

int SettingsStore::readInteger(std::string_view subkey, std::string_view name, int fallback) const {
    const auto text = SettingsFile::read(path_).value(subkey, name);
    if (!text)
        return fallback;
    return parseStoredNumber(*text).value_or(fallback);
}

void SettingsStore::writeString(std::string_view subkey, std::string_view name,
                                std::string_view value) {
    // Checked before the file is touched, so a refused value changes nothing.
    checkWritable(name, value);
    SettingsFile file = SettingsFile::read(path_);
    file.set(subkey, name, value);
    file.write(path_);
}

void SettingsStore::writeInteger(std::string_view subkey, std::string_view name, int value) {
    writeString(subkey, name, std::to_string(value));
}

AppSettings SettingsStore::load() const {
    std::vector<std::string_view> names;
    for (const SettingField& field : settingFields())
        names.push_back(field.name);
    const SettingsFile file = SettingsFile::read(path_);
    const auto values = file.values(kSubkey, names);
    AppSettings settings;
    // values[i] answers names[i], which came from field i, so settingFields() must keep its order
    // between calls.
    for (size_t i = 0; i < names.size(); ++i) {
        const SettingField& field = settingFields()[i];
        const std::optional<std::string>& stored = values[i];
        if (const auto* flag = std::get_if<SettingField::FlagMember>(&field.member)) {
            // Read as a number whose default is 0, as the other numbers are.
            const int number = stored ? parseStoredNumber(*stored).value_or(0) : 0;
            // A stored 2 keeps the flag's initial state, while "yes" has become 0 and clears it.
            decodeFlag(number, settings.*(*flag));
        } else if (stored) {
            settings.*std::get<SettingField::TextMember>(field.member) = *stored;
        }
    }
    // The prefix matches in any letter case, so it is cut off by length; a name that is the prefix
    // alone names no engine and is skipped.
    for (auto& [name, value] : file.valuesStartingWith(kSubkey, kRankDailyLimitPrefix))
        if (name.size() > kRankDailyLimitPrefix.size())
            setRankDailyLimit(settings, name.substr(kRankDailyLimitPrefix.size()),
                              std::move(value));
    return settings;
}

void SettingsStore::save(const AppSettings& settings) {
    // Starting from the current file keeps lines that belong to no setting.
    SettingsFile file = SettingsFile::read(path_);
    for (const SettingField& field : settingFields()) {
        const std::string value = field.text(settings);
        checkWritable(field.name, value);
        file.set(kSubkey, field.name, value);
    }
    for (const auto& [engine, value] : settings.rankDailyLimits) {
        const std::string name = std::string(kRankDailyLimitPrefix) + engine;
        checkWritable(name, value);
        file.set(kSubkey, name, value);
    }
    // Written only after every check has passed: an exception above leaves the file on disk as it
    // was.
    file.write(path_);
}

} // namespace torvane
