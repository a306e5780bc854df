/*
 * Loads and saves the custom message as a line list at one fixed place under the base directory.
 */
#include "settings/CustomMessage.h"

#include "site/LineList.h"

namespace torvane {

std::vector<std::string> loadCustomMessage(const std::filesystem::path& baseDir) {
    auto lines = readLineList(baseDir / kCustomMessageFile);
    return lines ? lines->strings() : std::vector<std::string>{};
}

void saveCustomMessage(const std::filesystem::path& baseDir,
                       const std::vector<std::string>& lines) {
    const std::filesystem::path file = baseDir / kCustomMessageFile;
    // Made before the write, so that a first save finds its folder.
    std::filesystem::create_directories(file.parent_path());
    writeLineList(file, lines);
}

} // namespace torvane
