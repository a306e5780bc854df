#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvane {

// The text form of the file that stands in for a registry key: "[subkey]" lines open subkeys,
// "Name=value" lines are values. Names of both match without regard to case and the first
// occurrence counts. Unlike the INI dialect of the data files nothing is cut: a value is kept
// whole however long it is. Lines this class does not understand are kept as they are.
//
// The file is kept as read, in one buffer, with where each line starts and which subkey it
// belongs to: eight bytes a line besides the text, so that even a file of millions of short lines
// costs little more than its size.
class SettingsFile {
public:
    // The file's contents; empty when it does not exist.
    static SettingsFile read(const std::filesystem::path& path);
    static SettingsFile parse(std::string_view bytes);

    std::optional<std::string> value(std::string_view subkey, std::string_view name) const;
    // The values of several names of one subkey, found in one pass over the file.
    std::vector<std::optional<std::string>>
    values(std::string_view subkey, const std::vector<std::string_view>& names) const;
    // Every value of a subkey whose name starts with `prefix` (letter case ignored), as name and
    // value in file order; of a name written twice, the first.
    std::vector<std::pair<std::string, std::string>>
    valuesStartingWith(std::string_view subkey, std::string_view prefix) const;
    // Replaces the value's line in place, or appends it to its subkey, creating the subkey. The
    // subkey, name and value hold no line break (the settings store refuses them).
    void set(std::string_view subkey, std::string_view name, std::string_view value);

    // CR LF lines: each subkey as "[name]", its lines, and an empty line.
    std::string serialize() const;
    // Replaces the file whole, creating its folders when they are missing; the file is readable
    // by its owner alone (mode 0600), as it can hold a password.
    void write(const std::filesystem::path& path) const;

private:
    // Where a subkey's name stands: in the text (the position is in text_) or among the lines set
    // since (the position less text_'s size is in added_).
    struct Subkey {
        uint32_t start = 0;
        uint32_t length = 0;
    };
    static constexpr uint32_t kPreamble = 0; // the owner of lines before the first subkey

    explicit SettingsFile(std::string text);
    std::string_view subkeyName(uint32_t owner) const;
    // The line that starts at `start`, up to its line end.
    std::string_view lineAt(uint32_t start) const;
    // The owner number of a subkey (its position in subkeys_ plus one), or kPreamble when the
    // file has no subkey of that name.
    uint32_t find(std::string_view subkey) const;
    uint32_t add(Subkey subkey, uint32_t hash);
    void grow();
    std::optional<size_t> lineOf(uint32_t owner, std::string_view name) const;
    // Keeps a text that the file did not hold (a set line, a new subkey's name) and gives its
    // position.
    uint32_t keep(std::string_view text);

    std::string text_;                 // the file as read
    std::string added_;                // lines and names set since, each ended by LF
    std::vector<uint32_t> lineStarts_; // every line but empty and subkey lines, in file order
    std::vector<uint32_t> owners_;     // the subkey of each of those lines
    std::vector<Subkey> subkeys_;      // in the order first seen
    // Open addressing over owner numbers (0: a free slot), at most half full.
    std::vector<uint32_t> slots_;
};

} // namespace torvane
