#include "site/IniFile.h"

#include "util/FileIo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

namespace torvane {

namespace {

// A "[name]" line must fit the line limit, or the next read would not see a section there.
constexpr size_t kMaxSectionName = IniFile::kMaxLine - 2;

// What a handed-in name or value can be on a line of its own: up to its first line break (a
// break would end the line and start another, read as a key or a section of its own), and at most
// `limit` characters.
std::string_view oneLine(std::string_view text, size_t limit) {
    return text.substr(0, text.find_first_of("\r\n")).substr(0, limit);
}
std::string_view sectionName(std::string_view text) {
    return oneLine(text, kMaxSectionName);
}
std::string_view keyName(std::string_view text) {
    return oneLine(text, IniFile::kMaxLine);
}

// The key of a line: the text before its first "=", or nothing when it has none.
bool lineKey(std::string_view line, std::string_view& key) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = line.substr(0, eq);
    return true;
}

// The end of the line that starts at `p`: its first CR or LF, or `end`.
const char* lineEndFrom(const char* p, const char* end) {
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Past the line break at `p` (CR LF, LF or a lone CR).
const char* pastBreak(const char* p, const char* end) {
    if (p < end && *p == '\r') {
        ++p;
        if (p < end && *p == '\n')
            ++p;
    } else if (p < end && *p == '\n') {
        ++p;
    }
    return p;
}

// The lines of a section's body, as the dialect reads them: cut at 255 characters, empty lines and
// lines holding only 0x1A skipped.
void splitBody(std::string_view body, std::vector<std::string_view>& lines) {
    const char* p = body.data();
    const char* end = p + body.size();
    while (p < end) {
        const char* lineEnd = lineEndFrom(p, end);
        const std::string_view line(
            p, std::min<size_t>(static_cast<size_t>(lineEnd - p), IniFile::kMaxLine));
        p = pastBreak(lineEnd, end);
        if (!line.empty() && line != "\x1A")
            lines.push_back(line);
    }
}

// Sixteen bytes as one value, so that comparisons run on all of them at once (on every target the
// compiler knows; without vector units it splits them up itself).
using Bytes = unsigned char __attribute__((vector_size(16)));
using Mask = decltype(std::declval<Bytes>() == std::declval<Bytes>());

Bytes load(const unsigned char* p) {
    Bytes bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

bool any(Mask mask) {
    uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Whether a body is already exactly what a rewrite would make of it: at least one line, every line
// non-empty, not 0x1A alone, at most 255 characters and ended by CR LF, then one empty line. An
// untouched section in that form is copied out whole, so this runs over most of a large file on
// every save: it goes sixteen bytes at a time.
bool inWrittenForm(std::string_view body) {
    if (body.size() < 5 || body.substr(body.size() - 4) != "\r\n\r\n")
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const size_t n = body.size() - 2; // the lines; the last ends with the CR LF at n - 2
    // The first line is neither empty nor 0x1A alone.
    if (p[0] == '\r' || p[0] == '\n' || (p[0] == 0x1A && p[1] == '\r'))
        return false;
    // At every j < n - 1: a CR is followed by LF and an LF follows a CR; no CR follows an LF (an
    // empty line); no 0x1A stands alone on a line. Looking two bytes ahead stays inside the body.
    auto badAt = [p](size_t j) {
        const bool lf = p[j] == '\n';
        return ((p[j] == '\r') != (p[j + 1] == '\n')) |
               (lf & ((p[j + 1] == '\r') | ((p[j + 1] == 0x1A) & (p[j + 2] == '\r'))));
    };
    // A line runs from two past one CR to the next; before the body stands a CR LF at -2.
    auto lastCrBefore = [p](size_t at) {
        ptrdiff_t cr = static_cast<ptrdiff_t>(at) - 1;
        while (cr >= 0 && p[cr] != '\r')
            --cr;
        return cr < 0 ? ptrdiff_t{-2} : cr;
    };
    auto tooLong = [](ptrdiff_t lineEnd, ptrdiff_t lastCr) {
        return lineEnd - lastCr - 2 > static_cast<ptrdiff_t>(IniFile::kMaxLine);
    };
    const size_t limit = n - 1;
    constexpr size_t kStep = sizeof(Bytes);
    // Where the block holding the last CR begins (at first: the CR before the body).
    ptrdiff_t crBlock = -2;
    size_t i = 0;
    for (; i + kStep <= limit; i += kStep) {
        const Bytes at = load(p + i);
        const Bytes next = load(p + i + 1);
        const Mask cr = at == '\r';
        const Mask lf = at == '\n';
        const Mask bad = (cr ^ (next == '\n')) |
                         (lf & ((next == '\r') | ((next == 0x1A) & (load(p + i + 2) == '\r'))));
        if (any(bad))
            return false;
        // Lines start no earlier than two past crBlock; only when one here could be too long is it
        // measured.
        if (tooLong(static_cast<ptrdiff_t>(i + kStep), crBlock)) {
            size_t first = i;
            while (first < i + kStep && p[first] != '\r')
                ++first;
            if (tooLong(static_cast<ptrdiff_t>(first), lastCrBefore(i)))
                return false;
        }
        if (any(cr))
            crBlock = static_cast<ptrdiff_t>(i);
    }
    ptrdiff_t lastCr = lastCrBefore(i);
    for (size_t j = i; j < limit; ++j) {
        if (badAt(j))
            return false;
        if (p[j] == '\r') {
            if (tooLong(static_cast<ptrdiff_t>(j), lastCr))
                return false;
            lastCr = static_cast<ptrdiff_t>(j);
        }
    }
    return true;
}

} // namespace

std::optional<size_t> IniFile::lookup(std::string_view name) const {
    constexpr size_t kScansBeforeIndex = 32;
    const uint32_t hash = foldedHash(name);
    if (!indexed_ && scans_ < kScansBeforeIndex) {
        // Without the index no section is erased or dropped yet: the first match counts.
        if (lastFound_ < sections_.size() && hashes_[lastFound_] == hash &&
            equalsNoCase(sections_[lastFound_].name, name))
            return lastFound_;
        ++scans_;
        for (size_t k = 0; k < hashes_.size(); ++k) {
            if (hashes_[k] == hash && equalsNoCase(sections_[k].name, name)) {
                lastFound_ = k;
                return k;
            }
        }
        return std::nullopt;
    }
    buildIndex();
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.position == 0)
            return std::nullopt;
        if (slot.hash != hash)
            continue;
        const Section& s = sections_[slot.position - 1];
        if (s.live() && equalsNoCase(s.name, name))
            return slot.position - 1;
    }
}

void IniFile::buildIndex() const {
    if (indexed_)
        return;
    indexed_ = true;
    size_t size = 16;
    while (size < 2 * sections_.size() + 2)
        size *= 2;
    slots_.assign(size, Slot{});
    slotsUsed_ = 0;
    const size_t mask = size - 1;
    for (size_t k = 0; k < sections_.size(); ++k) {
        size_t at = hashes_[k] & mask;
        for (; slots_[at].position != 0; at = (at + 1) & mask) {
            if (slots_[at].hash == hashes_[k] &&
                equalsNoCase(sections_[slots_[at].position - 1].name, sections_[k].name)) {
                sections_[k].dropped = true; // the first section of a name counts
                break;
            }
        }
        if (!sections_[k].dropped) {
            slots_[at] = Slot{static_cast<uint32_t>(k + 1), hashes_[k]};
            ++slotsUsed_;
        }
    }
}

void IniFile::addToIndex(size_t position, uint32_t hash) const {
    // At most half full, so that probes stay short and always end at a free slot. Erased sections
    // keep their slots (lookups pass over them) until the index grows.
    if ((slotsUsed_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(16, old.size() * 2), Slot{});
        slotsUsed_ = 0;
        for (const Slot& slot : old)
            if (slot.position != 0 && sections_[slot.position - 1].live())
                addToIndex(slot.position - 1, slot.hash);
    }
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].position != 0)
        at = (at + 1) & mask;
    slots_[at] = Slot{static_cast<uint32_t>(position + 1), hash};
    ++slotsUsed_;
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

// Finds the section lines only: a "[" that starts a line, on a line that (cut at 255 characters)
// ends with "]". Everything between two section lines is the body of the first; the body of a
// repeated name is dropped with it, and lines before the first section are ignored.
void IniFile::parse() {
    const char* begin = source_->data();
    const char* end = begin + source_->size();
    const char* p = begin;
    const char* bodyStart = nullptr;
    size_t open = 0; // the section whose body runs, when bodyStart is set
    sections_.reserve(source_->size() / 512);
    hashes_.reserve(source_->size() / 512);
    auto closeBody = [&](const char* bodyEnd) {
        if (bodyStart)
            sections_[open].body =
                std::string_view(bodyStart, static_cast<size_t>(bodyEnd - bodyStart));
        bodyStart = nullptr;
    };
    while (p < end) {
        const char* bracket =
            static_cast<const char*>(std::memchr(p, '[', static_cast<size_t>(end - p)));
        if (!bracket)
            break;
        p = bracket + 1;
        if (bracket != begin && bracket[-1] != '\r' && bracket[-1] != '\n')
            continue;
        const char* lineEnd = lineEndFrom(bracket, end);
        const size_t length = std::min<size_t>(static_cast<size_t>(lineEnd - bracket), kMaxLine);
        if (length < 2 || bracket[length - 1] != ']')
            continue;
        closeBody(bracket);
        const std::string_view name(bracket + 1, length - 2);
        p = pastBreak(lineEnd, end);
        // Every section goes in for now; a later one of a name already seen is dropped when the
        // index is built, and lookups never reach it before.
        sections_.push_back(Section{name, {}, {}, false, false, false});
        hashes_.push_back(foldedHash(name));
        open = sections_.size() - 1;
        bodyStart = p;
    }
    closeBody(end);
}

std::string_view IniFile::own(std::string text) {
    owned_.push_back(std::move(text));
    return owned_.back();
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    const auto position = lookup(sectionName(name));
    return position ? &sections_[*position] : nullptr;
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    const auto position = lookup(sectionName(name));
    return position ? &sections_[*position] : nullptr;
}

const std::vector<std::string_view>& IniFile::linesOf(const Section& section) const {
    if (!section.split) {
        splitBody(section.body, section.lines);
        section.split = true;
    }
    return section.lines;
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s)
        return false;
    key = keyName(key);
    std::string_view k;
    const auto& lines = linesOf(*s);
    return std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
        return lineKey(line, k) && equalsNoCase(k, key);
    });
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const Section* s = findSection(section);
    if (!s)
        return std::string(fallback);
    key = keyName(key);
    std::string_view k;
    for (std::string_view line : linesOf(*s))
        if (lineKey(line, k) && equalsNoCase(k, key))
            return std::string(line.substr(k.size() + 1));
    return std::string(fallback);
}

std::vector<std::string> IniFile::sectionNames() const {
    buildIndex();
    std::vector<std::string> names;
    for (const Section& s : sections_)
        if (s.live())
            names.emplace_back(s.name);
    return names;
}

std::vector<std::string> IniFile::sectionLines(std::string_view section) const {
    const Section* s = findSection(section);
    if (!s)
        return {};
    const auto& lines = linesOf(*s);
    return {lines.begin(), lines.end()};
}

std::vector<std::string> IniFile::sectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    const Section* s = findSection(section);
    if (!s)
        return keys;
    std::string_view k;
    for (std::string_view line : linesOf(*s)) {
        if (!lineKey(line, k))
            continue;
        const bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& known) {
            return equalsNoCase(known, k);
        });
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
        sections_.push_back(Section{own(std::string(section)), {}, {}, true, false, false});
        hashes_.push_back(foldedHash(section));
        if (indexed_)
            addToIndex(sections_.size() - 1, hashes_.back());
        s = &sections_.back();
    }
    linesOf(*s);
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
    buildIndex(); // so that a repeated name does not come to light once the first is gone
    Section* s = findSection(section);
    if (!s)
        return;
    s->erased = true; // its index slot now only leads on to later slots
    s->lines.clear();
    s->body = {};
    s->split = true;
    changed_ = true;
}

std::vector<std::string_view> IniFile::written(std::deque<std::string>& made) const {
    buildIndex();
    std::vector<std::string_view> pieces;
    const char* sourceBegin = source_->data();
    const char* sourceEnd = sourceBegin + source_->size();
    // Joins a view of the file as read to the piece before it when the two follow each other
    // there, so that a large file with one section changed goes out in a few pieces.
    const auto addRead = [&pieces](const char* begin, const char* end) {
        if (!pieces.empty() && pieces.back().data() + pieces.back().size() == begin)
            pieces.back() = std::string_view(pieces.back().data(),
                                             static_cast<size_t>(end - pieces.back().data()));
        else
            pieces.emplace_back(begin, static_cast<size_t>(end - begin));
    };
    for (const Section& s : sections_) {
        if (!s.live())
            continue;
        if (!s.split && inWrittenForm(s.body)) {
            // Its section line as read is "[name]" and CR LF right before the body: the whole
            // section is one run of the file.
            const char* name = s.name.data();
            const char* nameEnd = name + s.name.size();
            const bool lineAsWritten = std::less<const char*>()(sourceBegin, name) &&
                                       std::less_equal<const char*>()(nameEnd, sourceEnd) &&
                                       sourceEnd - nameEnd >= 3 && name[-1] == '[' &&
                                       std::string_view(nameEnd, 3) == "]\r\n" &&
                                       s.body.data() == nameEnd + 3;
            if (lineAsWritten) {
                addRead(name - 1, s.body.data() + s.body.size());
            } else {
                made.push_back("[" + std::string(s.name) + "]\r\n");
                pieces.emplace_back(made.back());
                addRead(s.body.data(), s.body.data() + s.body.size());
            }
            continue;
        }
        const auto& lines = linesOf(s);
        if (lines.empty())
            continue;
        std::string text;
        text.append("[").append(s.name).append("]\r\n");
        for (std::string_view line : lines)
            text.append(line).append("\r\n");
        text.append("\r\n");
        made.push_back(std::move(text));
        pieces.emplace_back(made.back());
    }
    return pieces;
}

std::string IniFile::serialize() const {
    std::deque<std::string> made;
    std::string out;
    for (std::string_view piece : written(made))
        out.append(piece);
    return out;
}

void IniFile::save() {
    if (!changed_)
        return;
    // Written from the pieces as they are, without a second copy of the whole file.
    std::deque<std::string> made;
    writeFileAtomic(path_, written(made));
    changed_ = false;
}

} // namespace torvane
