#include "site/IniFile.h"

#include "util/FileIo.h"

#include <algorithm>
#include <cstring>

namespace torvane {

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view cut(std::string_view text) { return text.substr(0, IniFile::kMaxLine); }

// A "[name]" line must fit the line limit, or the next read would not see a section there.
constexpr size_t kMaxSectionName = IniFile::kMaxLine - 2;

// What a handed-in name or value can be on a line of its own: up to its first line break (a
// break would end the line and start another, read as a key or a section of its own), and at most
// `limit` characters.
std::string_view oneLine(std::string_view text, size_t limit) {
    return text.substr(0, text.find_first_of("\r\n")).substr(0, limit);
}
std::string_view sectionName(std::string_view text) { return oneLine(text, kMaxSectionName); }
std::string_view keyName(std::string_view text) { return oneLine(text, IniFile::kMaxLine); }

// The key of a line: the text before its first "=", or nothing when it has none.
bool lineKey(std::string_view line, std::string_view& key) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = line.substr(0, eq);
    return true;
}

} // namespace

std::string foldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = fold(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    if (auto bytes = readFile(path_))
        *source_ = std::move(*bytes);
    parse();
}

IniFile IniFile::fromBytes(std::string bytes) {
    IniFile ini;
    *ini.source_ = std::move(bytes);
    ini.parse();
    return ini;
}

void IniFile::parse() {
    const char* p = source_->data();
    const char* end = p + source_->size();
    Section* current = nullptr; // null before the first section and inside a dropped duplicate
    while (p < end) {
        // A line ends at CR LF, LF or a lone CR.
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
        const char* lineEnd = cr ? cr : stop;
        const char* next = cr ? (cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1) : (lf ? lf + 1 : end);
        std::string_view line = cut(std::string_view(p, static_cast<size_t>(lineEnd - p)));
        p = next;

        if (line.empty() || line == "\x1A")
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view name = line.substr(1, line.size() - 2);
            auto [it, inserted] = index_.try_emplace(foldCase(name), sections_.size());
            if (inserted) {
                sections_.push_back(Section{name, {}, false});
                current = &sections_.back();
            } else {
                current = nullptr;
            }
            continue;
        }
        if (current)
            current->lines.push_back(line);
    }
}

std::string_view IniFile::own(std::string text) {
    owned_.push_back(std::move(text));
    return owned_.back();
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    auto it = index_.find(foldCase(sectionName(name)));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    auto it = index_.find(foldCase(sectionName(name)));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

bool IniFile::hasSection(std::string_view section) const { return findSection(section) != nullptr; }

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s)
        return false;
    key = keyName(key);
    std::string_view k;
    return std::any_of(s->lines.begin(), s->lines.end(),
                       [&](std::string_view line) { return lineKey(line, k) && equalsNoCase(k, key); });
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const Section* s = findSection(section);
    if (!s)
        return std::string(fallback);
    key = keyName(key);
    std::string_view k;
    for (std::string_view line : s->lines)
        if (lineKey(line, k) && equalsNoCase(k, key))
            return std::string(line.substr(k.size() + 1));
    return std::string(fallback);
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (const Section& s : sections_)
        if (!s.erased)
            names.emplace_back(s.name);
    return names;
}

std::vector<std::string> IniFile::sectionLines(std::string_view section) const {
    const Section* s = findSection(section);
    if (!s)
        return {};
    return {s->lines.begin(), s->lines.end()};
}

std::vector<std::string> IniFile::sectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    const Section* s = findSection(section);
    if (!s)
        return keys;
    std::string_view k;
    for (std::string_view line : s->lines) {
        if (!lineKey(line, k))
            continue;
        const bool seen = std::any_of(keys.begin(), keys.end(),
                                      [&](const std::string& known) { return equalsNoCase(known, k); });
        if (!seen)
            keys.emplace_back(k);
    }
    return keys;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    section = sectionName(section);
    key = keyName(key);
    value = oneLine(value, kMaxLine);
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append("=").append(value);
    if (line.size() > kMaxLine)
        line.resize(kMaxLine);

    Section* s = findSection(section);
    if (!s) {
        index_.emplace(foldCase(section), sections_.size());
        sections_.push_back(Section{own(std::string(section)), {}, false});
        s = &sections_.back();
    }
    std::string_view k;
    for (std::string_view& existing : s->lines) {
        if (lineKey(existing, k) && equalsNoCase(k, key)) {
            if (existing != line) {
                existing = own(std::move(line));
                changed_ = true;
            }
            return;
        }
    }
    s->lines.push_back(own(std::move(line)));
    changed_ = true;
}

void IniFile::eraseSection(std::string_view section) {
    auto it = index_.find(foldCase(sectionName(section)));
    if (it == index_.end())
        return;
    Section& s = sections_[it->second];
    s.erased = true;
    s.lines.clear();
    index_.erase(it);
    changed_ = true;
}

std::string IniFile::serialize() const {
    std::string out;
    out.reserve(source_->size() + 1024);
    for (const Section& s : sections_) {
        if (s.erased || s.lines.empty())
            continue;
        out.append("[").append(s.name).append("]\r\n");
        for (std::string_view line : s.lines)
            out.append(line).append("\r\n");
        out.append("\r\n");
    }
    return out;
}

void IniFile::save() {
    if (!changed_)
        return;
    writeFileAtomic(path_, serialize());
    changed_ = false;
}

} // namespace torvane
