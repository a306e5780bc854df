#pragma once

#include "site/LineList.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::ui {

// The core keeps text as the bytes of its files, which are in the Western European ANSI code
// page, windows-1252. Every window converts with these helpers and nothing else, so a byte shows
// as the same character everywhere and a box's text converts back to the bytes it came from.
//
// Every byte maps to one character: 0x80 to 0x9F to the typographic characters windows-1252
// puts there (0x80 the euro sign, 0x92 the right single quote, ...), and the five it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) to the control characters of the same number, as
// Windows itself does. So any file reads back byte for byte.
QString qs(std::string_view bytes);
inline QString qs(const std::string& bytes) {
    return qs(std::string_view(bytes));
}
inline QString qs(const char* bytes) {
    return qs(std::string_view(bytes));
}

// A character the code page has no byte for becomes "?". The windows refuse such characters as
// they are typed or pasted (see CodePageGuard), so this only meets text made by the program.
std::string bytes(const QString& text);

// Whether the code page has a byte for the character.
bool representable(char32_t character);
// The first character of the text that the code page cannot hold, if any. Line and paragraph
// separators count as line breaks.
std::optional<char32_t> firstUnrepresentable(const QString& text);

inline QStringList qsList(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        list << qs(line);
    return list;
}
inline QStringList qsList(const LineList& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (std::string_view line : lines)
        list << qs(line);
    return list;
}
inline std::vector<std::string> bytesList(const QStringList& list) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(list.size()));
    for (const QString& text : list)
        lines.push_back(bytes(text));
    return lines;
}

// A path chosen in a file dialog, as the bytes the file system knows it by.
inline std::string pathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
inline QString pathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace torvane::ui
