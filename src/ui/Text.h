#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace torvane::ui {

// The core keeps text as the 8-bit bytes of its files. The windows show those bytes as Latin-1,
// so every byte maps to one character and what a box holds converts back to the same bytes.
inline QString qs(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string bytes(const QString& text) {
    return text.toLatin1().toStdString();
}

inline QStringList qsList(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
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
