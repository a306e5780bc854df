#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvane {

// The custom message put at the top of e-mail reports, kept beside the settings as the line
// list "sites/custmsg.tvx" under the base directory.
constexpr const char* kCustomMessageFile = "sites/custmsg.tvx";

// The message's lines; empty when the file does not exist.
std::vector<std::string> loadCustomMessage(const std::filesystem::path& baseDir);
// Replaces the file with the lines, creating the `sites` folder when it is missing.
void saveCustomMessage(const std::filesystem::path& baseDir, const std::vector<std::string>& lines);

} // namespace torvane
