#include "site/LineList.h"

#include "util/FileIo.h"

namespace torvane {

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::optional<std::vector<std::string>> readLineList(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return splitLines(*bytes);
}

void writeLineList(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out.append(line).append("\r\n");
    writeFileAtomic(path, out);
}

} // namespace torvane
