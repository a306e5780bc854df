#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// Plain list files: one entry per line, CR LF, read and written whole. An empty line reads as
// an empty entry; a final line end does not start one more entry.

// Calls `onLine(start, length)` for each line of `text`, cut at CR LF, LF or a lone CR; a final
// line end does not start one more line.
template <typename OnLine> void forEachLine(std::string_view text, OnLine&& onLine) {
    const size_t size = text.size();
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        onLine(start, i - start);
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        onLine(start, size - start);
}

// The entries of a list: the text kept whole in one buffer, and where each line starts in it.
// A list costs the file's size and four bytes a line, where a string a line cost forty bytes or
// more: the update server can send a list of millions of short lines.
class LineList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const LineList* list, size_t at) : list_(list), at_(at) {}

        std::string_view operator*() const { return (*list_)[at_]; }
        std::string_view operator[](difference_type n) const {
            return (*list_)[at_ + static_cast<size_t>(n)];
        }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return {list_, at_++}; }
        const_iterator& operator--() { return --at_, *this; }
        const_iterator operator--(int) { return {list_, at_--}; }
        const_iterator& operator+=(difference_type n) {
            at_ += static_cast<size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.at_ <=> b.at_; }

    private:
        const LineList* list_ = nullptr;
        size_t at_ = 0;
    };

    LineList() = default;
    // Splits the text; throws std::length_error for a text of 4 GiB or more.
    explicit LineList(std::string text);

    size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    // The entry without its line end; valid until the list changes.
    std::string_view operator[](size_t index) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Room for entries of so many bytes in all (line ends included) and so many lines, so that
    // appending them allocates nothing more.
    void reserve(size_t bytes, size_t lines);
    // Adds an entry at the end, kept byte for byte (a line break in it is written as it is).
    void append(std::string_view entry);
    void erase(size_t index);

    // The entries as strings, for the lists a window edits.
    std::vector<std::string> strings() const;
    // The list as written: each entry followed by CR LF.
    std::string written() const;
    // Whether the text already is its written form, so it can be written as it is.
    bool inWrittenForm() const;
    const std::string& text() const { return text_; }

    friend bool operator==(const LineList& list, const std::vector<std::string>& entries);
    friend bool operator==(const LineList& a, const LineList& b);

private:
    std::string text_;
    // Where each line starts in text_, then one more: where the line after the last would start.
    std::vector<uint32_t> starts_;
};

// The entries, or nothing when the file does not exist (callers then keep what they had).
std::optional<LineList> readLineList(const std::filesystem::path& path);
// Splits text into lines at CR LF, LF or a lone CR.
LineList splitLines(std::string_view text);
// Replaces the file with the entries, each followed by CR LF.
void writeLineList(const std::filesystem::path& path, const LineList& lines);
void writeLineList(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace torvane
