/*
 * Keeps a settings file as its original text plus an index of where each line starts and which
 * subkey owns it. Changes are appended to a second buffer, and the index is pointed at them, so
 * the original text stays untouched. Offsets run on from the first buffer into the second, and a
 * small hash table finds subkeys by name without regard to case. Lookups walk the index, and
 * writing regroups the lines by subkey.
 */
#include "settings/SettingsFile.h"

#include "site/LineList.h"
#include "util/AsciiCase.h"
#include "util/FileIo.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace torvane {

namespace {

bool isSubkeyLine(std::string_view line) {
    // The size test keeps a lone "[" from counting as both brackets; "[]" is a subkey with an
    // empty name.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// The value name of a "Name=value" line; a line without "=" names nothing.
std::optional<std::string_view> nameOf(std::string_view line) {
    // The first "=" divides the line, so a value may contain more of them: "A=b=c" is the name A
    // with the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, equals);
}

} // namespace

SettingsFile SettingsFile::read(const std::filesystem::path& path) {
    // When readFile gives nothing, the result is a settings file without values, not an error.
    return SettingsFile(readFile(path).value_or(""));
}

SettingsFile SettingsFile::parse(std::string_view bytes) {
    return SettingsFile(std::string(bytes));
}

SettingsFile::SettingsFile(std::string text) : text_(std::move(text)) {
    // Offsets are stored in 32 bits, so a longer text could not be indexed.
    if (text_.size() >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("A settings file of 4 GiB or more cannot be read");
    // Counted first, so that the two lists are allocated once at their size.
    size_t count = 0;
    forEachLine(text_, [&count](size_t, size_t length) { count += length != 0; });
    lineStarts_.reserve(count);
    owners_.reserve(count);
    // Lines ahead of the first subkey line belong to the preamble.
    uint32_t current = kPreamble;
    forEachLine(text_, [&](size_t start, size_t length) {
        const std::string_view line(text_.data() + start, length);
        if (line.empty())
            return;
        if (isSubkeyLine(line)) {
            // A subkey written twice continues the first one; its values come after, so the
            // first occurrence of a name still counts.
            const std::string_view name = line.substr(1, line.size() - 2);
            // find answers kPreamble for an unknown name, which is what makes the subkey be added.
            // Its stored start is one past the "[".
            current = find(name);
            if (current == kPreamble)
                current = add(
                    Subkey{static_cast<uint32_t>(start + 1), static_cast<uint32_t>(name.size())},
                    foldedHash(name));
            return;
        }
        // A line without "=" is indexed too: no lookup by name matches it, but it is written back
        // with its subkey.
        lineStarts_.push_back(static_cast<uint32_t>(start));
        owners_.push_back(current);
    });
}

std::string_view SettingsFile::subkeyName(uint32_t owner) const {
    // Owners count from 1, so the caller must not pass kPreamble.
    const Subkey& subkey = subkeys_[owner - 1];
    // With 100 bytes in text_, offset 130 is byte 30 of added_. This holds only while text_ keeps
    // its length after construction.
    if (subkey.start < text_.size())
        return std::string_view(text_).substr(subkey.start, subkey.length);
    return std::string_view(added_).substr(subkey.start - text_.size(), subkey.length);
}

std::string_view SettingsFile::lineAt(uint32_t start) const {
    const std::string_view source = start < text_.size()
                                        ? std::string_view(text_).substr(start)
                                        : std::string_view(added_).substr(start - text_.size());
    size_t end = 0;
    // Only starts are stored, so the end is searched for each time; in added_ it is the line feed
    // that keep appends.
    while (end < source.size() && source[end] != '\r' && source[end] != '\n')
        ++end;
    return source.substr(0, end);
}

uint32_t SettingsFile::find(std::string_view subkey) const {
    if (slots_.empty())
        return kPreamble;
    // The table's size is a power of two, so the mask stands in for a remainder. At most half the
    // slots are in use, so the probe always meets a 0 and stops.
    const size_t mask = slots_.size() - 1;
    for (size_t at = foldedHash(subkey) & mask; slots_[at] != 0; at = (at + 1) & mask)
        if (equalsNoCase(subkeyName(slots_[at]), subkey))
            return slots_[at];
    return kPreamble;
}

uint32_t SettingsFile::add(Subkey subkey, uint32_t hash) {
    // Grows before the new subkey is listed, because grow enters all listed ones itself. The ninth
    // subkey needs 18 slots, so a table of 16 becomes 32. Duplicates are not looked for: callers
    // try find first.
    if ((subkeys_.size() + 1) * 2 > slots_.size())
        grow();
    subkeys_.push_back(subkey);
    const uint32_t owner = static_cast<uint32_t>(subkeys_.size());
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at] != 0)
        at = (at + 1) & mask;
    slots_[at] = owner;
    return owner;
}

void SettingsFile::grow() {
    // The old slots are dropped, as positions depend on the mask; every owner is placed again from
    // its name's hash.
    slots_.assign(std::max<size_t>(16, slots_.size() * 2), 0);
    const size_t mask = slots_.size() - 1;
    for (uint32_t owner = 1; owner <= subkeys_.size(); ++owner) {
        size_t at = foldedHash(subkeyName(owner)) & mask;
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = owner;
    }
}

std::vector<std::pair<std::string, std::string>>
SettingsFile::valuesStartingWith(std::string_view subkey, std::string_view prefix) const {
    std::vector<std::pair<std::string, std::string>> found;
    const uint32_t owner = find(subkey);
    if (owner == kPreamble)
        return found;
    for (size_t i = 0; i < lineStarts_.size(); ++i) {
        if (owners_[i] != owner)
            continue;
        const std::string_view line = lineAt(lineStarts_[i]);
        const auto name = nameOf(line);
        if (!name || name->size() < prefix.size() ||
            !equalsNoCase(name->substr(0, prefix.size()), prefix))
            continue;
        // Only the first line of a name counts, as in values.
        const bool seen = std::any_of(found.begin(), found.end(), [&](const auto& value) {
            return equalsNoCase(value.first, *name);
        });
        if (!seen)
            found.emplace_back(std::string(*name), std::string(line.substr(name->size() + 1)));
    }
    return found;
}

// Gives an index into lineStarts_, not a text offset. Being the first match, it is the line values
// reads, so set replaces the one in force.
std::optional<size_t> SettingsFile::lineOf(uint32_t owner, std::string_view name) const {
    for (size_t i = 0; i < lineStarts_.size(); ++i) {
        if (owners_[i] != owner)
            continue;
        const auto lineName = nameOf(lineAt(lineStarts_[i]));
        if (lineName && equalsNoCase(*lineName, name))
            return i;
    }
    return std::nullopt;
}

uint32_t SettingsFile::keep(std::string_view text) {
    // The extra 1 is the line feed. Checking before appending leaves the buffers unchanged when
    // this throws.
    if (text_.size() + added_.size() + text.size() + 1 >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("A settings file of 4 GiB or more cannot be kept");
    const auto position = static_cast<uint32_t>(text_.size() + added_.size());
    // The append may move the buffer, so views into added_ obtained earlier must not be used
    // afterwards.
    added_.append(text).append("\n");
    return position;
}

std::optional<std::string> SettingsFile::value(std::string_view subkey,
                                               std::string_view name) const {
    // values returns one entry per name asked for, so front exists even when nothing is found.
    return values(subkey, {name}).front();
}

std::vector<std::optional<std::string>>
SettingsFile::values(std::string_view subkey, const std::vector<std::string_view>& names) const {
    std::vector<std::optional<std::string>> found(names.size());
    const uint32_t owner = find(subkey);
    if (owner == kPreamble)
        return found;
    size_t missing = names.size();
    for (size_t i = 0; i < lineStarts_.size() && missing > 0; ++i) {
        if (owners_[i] != owner)
            continue;
        const std::string_view line = lineAt(lineStarts_[i]);
        const auto lineName = nameOf(line);
        if (!lineName)
            continue;
        for (size_t k = 0; k < names.size(); ++k) {
            // An entry already filled is left alone, so a later duplicate line has no effect. The
            // loop goes on after a match, so a name asked for twice is filled twice.
            if (!found[k] && equalsNoCase(*lineName, names[k])) {
                found[k] = std::string(line.substr(lineName->size() + 1));
                --missing;
            }
        }
    }
    return found;
}

void SettingsFile::set(std::string_view subkey, std::string_view name, std::string_view value) {
    uint32_t owner = find(subkey);
    if (owner == kPreamble)
        owner = add(Subkey{keep(subkey), static_cast<uint32_t>(subkey.size())}, foldedHash(subkey));
    const uint32_t start = keep(std::string(name) + "=" + std::string(value));
    if (const auto line = lineOf(owner, name)) {
        // The line keeps its place in the order; the replaced text merely stops being referred to.
        lineStarts_[*line] = start;
        return;
    }
    // Appended at the end even when other subkeys follow, since serialize brings each subkey's
    // lines together.
    lineStarts_.push_back(start);
    owners_.push_back(owner);
}

std::string SettingsFile::serialize() const {
    // The lines in the order they are written: grouped by subkey (a stable counting sort, so that
    // each keeps its lines in file order), the preamble first.
    std::vector<uint32_t> firstOfOwner(subkeys_.size() + 2, 0);
    // Counts are stored one place up, so that the sums below become start positions. Owners 0, 2,
    // 1, 2 count to 0, 1, 1, 2 and sum to 0, 1, 2, 4: owner 2 has places 2 and 3, and the lines
    // are written in the order 0, 2, 1, 3.
    for (uint32_t owner : owners_)
        ++firstOfOwner[owner + 1];
    for (size_t k = 1; k < firstOfOwner.size(); ++k)
        firstOfOwner[k] += firstOfOwner[k - 1];
    std::vector<uint32_t> order(owners_.size());
    {
        // A copy, because placing lines advances it while writeLines still needs the original
        // bounds.
        std::vector<uint32_t> next(firstOfOwner.begin(), firstOfOwner.end() - 1);
        for (size_t i = 0; i < owners_.size(); ++i)
            order[next[owners_[i]]++] = static_cast<uint32_t>(i);
    }

    std::string out;
    out.reserve(text_.size() + added_.size() + 2 * lineStarts_.size());
    auto writeLines = [&](uint32_t owner) {
        for (uint32_t k = firstOfOwner[owner]; k < firstOfOwner[owner + 1]; ++k)
            out.append(lineAt(lineStarts_[order[k]])).append("\r\n");
    };
    writeLines(kPreamble);
    // Subkeys without lines are written as well. The blank line after each is skipped on reading,
    // so blanks do not pile up over repeated saves.
    for (uint32_t owner = 1; owner <= subkeys_.size(); ++owner) {
        out.append("[").append(subkeyName(owner)).append("]\r\n");
        writeLines(owner);
        out.append("\r\n");
    }
    return out;
}

void SettingsFile::write(const std::filesystem::path& path) const {
    // A bare file name has no parent folder to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    // The file can hold the SMTP password: only its owner may read it.
    writeFileAtomic(path, serialize(), FileAccess::OwnerOnly);
}

} // namespace torvane
