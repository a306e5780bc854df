#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The text form of the file that stands in for a registry key: "[subkey]" lines open subkeys,
// "Name=value" lines are values. Names of both match without regard to case and the first
// occurrence counts. Unlike the INI dialect of the data files nothing is cut: a value is kept
// whole however long it is. Lines this class does not understand are kept as they are.
class SettingsFile {
public:
    // The file's contents; empty when it does not exist.
    static SettingsFile read(const std::filesystem::path& path);
    static SettingsFile parse(std::string_view bytes);

    std::optional<std::string> value(std::string_view subkey, std::string_view name) const;
    // Replaces the value's line in place, or appends it to its subkey, creating the subkey.
    void set(std::string_view subkey, std::string_view name, std::string_view value);

    // CR LF lines: each subkey as "[name]", its lines, and an empty line.
    std::string serialize() const;
    // Replaces the file whole, creating its folders when they are missing.
    void write(const std::filesystem::path& path) const;

private:
    struct Subkey {
        std::string name;
        std::vector<std::string> lines;
    };

    Subkey* find(std::string_view subkey);
    const Subkey* find(std::string_view subkey) const;

    std::vector<std::string> preamble_; // lines before the first subkey
    std::vector<Subkey> subkeys_;
};

} // namespace torvane
