#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// Plain list files: one entry per line, CR LF, read and written whole. An empty line reads as
// an empty entry; a final line end does not start one more entry.

// The entries, or nothing when the file does not exist (callers then keep what they had).
std::optional<std::vector<std::string>> readLineList(const std::filesystem::path& path);
// Splits text into lines at CR LF, LF or a lone CR.
std::vector<std::string> splitLines(std::string_view text);
// Replaces the file with the entries, each followed by CR LF.
void writeLineList(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace torvane
