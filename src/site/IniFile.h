#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvane {

// The one INI dialect of every sectioned file (profiles, index, last site, engine definitions,
// version and import files):
//  - CR LF text; "[name]" opens a section; lines before the first section are ignored; empty
//    lines and lines holding only 0x1A are skipped; every other line belongs to its section.
//  - "key=value": the key is the text before the first "="; nothing is trimmed.
//  - Section and key names match without regard to (ASCII) case; the first section of a name and
//    the first line of a key count, later ones are dropped.
//  - Lines are cut at 255 characters on read; names, values and written lines likewise.
//  - Missing file reads as empty; `save` rewrites the whole file only when something changed,
//    each non-empty section as "[name]", its lines, and one empty line, in first-seen order.
class IniFile {
public:
    static constexpr size_t kMaxLine = 255;

    IniFile() = default;
    explicit IniFile(std::filesystem::path path);
    static IniFile fromBytes(std::string bytes);

    IniFile(IniFile&&) noexcept = default;
    IniFile& operator=(IniFile&&) noexcept = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // Section names in file order, as first written.
    std::vector<std::string> sectionNames() const;
    // The raw lines of a section in order (empty when it is missing).
    std::vector<std::string> sectionLines(std::string_view section) const;
    // Keys of a section in order, first occurrences only.
    std::vector<std::string> sectionKeys(std::string_view section) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void eraseSection(std::string_view section);

    bool changed() const { return changed_; }
    std::string serialize() const;
    // Writes the file (atomically) when something changed; creates nothing otherwise.
    void save();

private:
    struct Section {
        std::string_view name;
        std::vector<std::string_view> lines;
        bool erased = false;
    };

    void parse();
    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;
    std::string_view own(std::string text);

    std::filesystem::path path_;
    // The file as read; line and name views point into it or into `owned_`.
    std::unique_ptr<std::string> source_ = std::make_unique<std::string>();
    std::deque<std::string> owned_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> index_; // folded name -> position in sections_
    bool changed_ = false;
};

// ASCII case folding and comparison, as the dialect matches names.
std::string foldCase(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace torvane
