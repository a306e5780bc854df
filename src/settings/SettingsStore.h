#pragma once

#include "settings/AppSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// The per-user store of the settings. It stands in for the registry key
// "\Software\Quillon\Torvane": the key is the file Software/Quillon/Torvane.ini under the user's
// configuration folder, each subkey a section ("[init]"), each value one "Name=value" line.
// Value names match without regard to case; values are kept whole, byte for byte.
//
// Every call reads the file afresh and every write replaces it whole, so two copies of the
// program share the settings and the one that saves last wins.
class SettingsStore {
public:
    static constexpr std::string_view kSubkey = "init";

    // $XDG_CONFIG_HOME/Software/Quillon/Torvane.ini, with ~/.config when the variable is unset.
    static std::filesystem::path defaultPath();

    SettingsStore();
    explicit SettingsStore(std::filesystem::path file);

    const std::filesystem::path& path() const { return path_; }

    // The stored text, or the fallback when the subkey or the value is missing.
    std::string readString(std::string_view subkey, std::string_view name,
                           std::string_view fallback) const;
    // The stored text read as a decimal number, or a hexadecimal one after "0x" or "0X"; the
    // fallback when the value is missing or is not a number.
    int readInteger(std::string_view subkey, std::string_view name, int fallback) const;
    // Store a value, creating the file, its folders and the subkey when missing. A value or name
    // holding a line break (or a name holding "=") is refused with std::invalid_argument: it
    // would change the file's other lines.
    void writeString(std::string_view subkey, std::string_view name, std::string_view value);
    void writeInteger(std::string_view subkey, std::string_view name, int value);

    // Every setting, missing ones at their defaults. A flag is ticked by the number 1 alone.
    AppSettings load() const;
    // Writes every setting, changed or not, in one replacement of the file.
    void save(const AppSettings& settings);

private:
    std::filesystem::path path_;
};

// A text read as the store reads numbers; nothing when it is not one.
std::optional<int> parseStoredNumber(std::string_view text);
// What is said of a text that should have been a number: "'8o' is not a valid integer value."
std::string notAnIntegerMessage(std::string_view text);

// The proxy port the HTTP clients hold until a ProxyPort text gives them a number.
inline constexpr int kDefaultProxyPort = 80;

} // namespace torvane
