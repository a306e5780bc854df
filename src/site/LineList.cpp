#include "site/LineList.h"

#include "util/FileIo.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace torvane {

LineList::LineList(std::string text) : text_(std::move(text)) {
    if (text_.size() >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("A list of 4 GiB or more cannot be read");
    // Counted first, so that the index is allocated once at its size and never copied to grow.
    size_t count = 0;
    forEachLine(text_, [&count](size_t, size_t) { ++count; });
    starts_.reserve(count + 1);
    forEachLine(text_,
                [this](size_t start, size_t) { starts_.push_back(static_cast<uint32_t>(start)); });
    starts_.push_back(static_cast<uint32_t>(text_.size()));
}

std::string_view LineList::operator[](size_t index) const {
    // A line runs up to where the next one starts, less the line end between them. Read lines
    // hold no CR or LF, so one line end is taken off; an appended entry was given a CR LF of its
    // own, and only that is taken off.
    const size_t start = starts_[index];
    size_t end = starts_[index + 1];
    if (end > start && text_[end - 1] == '\n') {
        --end;
        if (end > start && text_[end - 1] == '\r')
            --end;
    } else if (end > start && text_[end - 1] == '\r') {
        --end;
    }
    return std::string_view(text_).substr(start, end - start);
}

void LineList::reserve(size_t bytes, size_t lines) {
    text_.reserve(text_.size() + bytes);
    starts_.reserve(starts_.size() + lines + 1);
}

void LineList::append(std::string_view entry) {
    if (text_.size() + entry.size() + 4 >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("A list of 4 GiB or more cannot be kept");
    if (starts_.empty())
        starts_.push_back(0);
    // A last line without a line end gets one, so the entry does not join it.
    if (!text_.empty() && text_.back() != '\r' && text_.back() != '\n') {
        text_.append("\r\n");
        starts_.back() = static_cast<uint32_t>(text_.size());
    }
    text_.append(entry).append("\r\n");
    starts_.push_back(static_cast<uint32_t>(text_.size()));
}

void LineList::erase(size_t index) {
    const uint32_t start = starts_[index];
    const uint32_t length = starts_[index + 1] - start;
    text_.erase(start, length);
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(index));
    for (size_t i = index; i < starts_.size(); ++i)
        starts_[i] -= length;
}

std::vector<std::string> LineList::strings() const {
    return std::vector<std::string>(begin(), end());
}

bool LineList::inWrittenForm() const {
    // Every line ends with CR LF, and no CR or LF stands anywhere else.
    const size_t n = size();
    for (size_t i = 0; i < n; ++i) {
        const std::string_view line = (*this)[i];
        const size_t end = static_cast<size_t>(line.data() - text_.data()) + line.size();
        if (starts_[i + 1] - end != 2 || line.find_first_of("\r\n") != std::string_view::npos)
            return false;
    }
    return true;
}

std::string LineList::written() const {
    if (inWrittenForm())
        return text_;
    std::string out;
    out.reserve(text_.size() + size());
    for (std::string_view line : *this)
        out.append(line).append("\r\n");
    return out;
}

bool operator==(const LineList& list, const std::vector<std::string>& entries) {
    if (list.size() != entries.size())
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (list[i] != entries[i])
            return false;
    return true;
}

bool operator==(const LineList& a, const LineList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

LineList splitLines(std::string_view text) {
    return LineList(std::string(text));
}

std::optional<LineList> readLineList(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return LineList(std::move(*bytes));
}

void writeLineList(const std::filesystem::path& path, const LineList& lines) {
    // A list read from a file this program wrote is written out as it came in, with no copy.
    if (lines.inWrittenForm())
        writeFileAtomic(path, lines.text());
    else
        writeFileAtomic(path, lines.written());
}

void writeLineList(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out.append(line).append("\r\n");
    writeFileAtomic(path, out);
}

} // namespace torvane
