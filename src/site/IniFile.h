#pragma once

#include "util/AsciiCase.h" // the dialect matches names with these

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // A section keeps the raw bytes of its lines as read and is cut into lines only when it is
    // used, so that opening a large file to read or change one section stays cheap, and an
    // untouched section already in written form is copied out as it came in.
    struct Section {
        std::string_view name;
        std::string_view body; // its lines as read, up to the next section line
        mutable std::vector<std::string_view> lines;
        mutable bool split = false;   // `lines` holds the body's lines
        mutable bool dropped = false; // a later section of a name already seen
        bool erased = false;
        bool live() const { return !erased && !dropped; }
    };
    // A slot of the index: open addressing over positions in sections_, so that a file of many
    // sections costs no allocation per section.
    struct Slot {
        uint32_t position = 0; // position + 1; 0 marks a free slot
        uint32_t hash = 0;     // kept so that probing and growing need not touch the names
    };

    void parse();
    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;
    // The first live section of a name. A few lookups scan the names' hashes, which is all most
    // uses of a file need; more of them, and anything that needs repeated names known, build the
    // index.
    std::optional<size_t> lookup(std::string_view name) const;
    void buildIndex() const;
    void addToIndex(size_t position, uint32_t hash) const;
    const std::vector<std::string_view>& linesOf(const Section& section) const;
    // The file as a rewrite makes it, piece by piece: untouched sections already in written form
    // are views of the file as read (neighbours joined into one), the rest is made into `made`.
    std::vector<std::string_view> written(std::deque<std::string>& made) const;
    std::string_view own(std::string text);

    std::filesystem::path path_;
    // The file as read; names and lines point into it or into `owned_`.
    std::unique_ptr<std::string> source_ = std::make_unique<std::string>();
    std::deque<std::string> owned_;
    std::vector<Section> sections_;
    std::vector<uint32_t> hashes_; // of each section's name, folded
    mutable std::vector<Slot> slots_;
    mutable size_t slotsUsed_ = 0;
    mutable bool indexed_ = false; // slots_ holds every live section; repeated names are dropped
    mutable size_t scans_ = 0;     // lookups made without the index
    mutable size_t lastFound_ = 0; // the last section a scan found
    bool changed_ = false;
};

} // namespace torvane
