#pragma once

#include "batch/ImportFile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace torvane {

// The `batch` folder, where other tools drop import files. Only plain files directly inside it
// count: a symbolic link, a folder, or a name that holds a separator is never listed, read or
// deleted, so a file name cannot make the program touch anything outside the folder.
class BatchFolder {
public:
    static constexpr const char* kFolder = "batch";

    explicit BatchFolder(std::filesystem::path baseDir);

    // The names of the files, in the file list's order (alphabetical, letter case ignored).
    // A missing folder has none.
    std::vector<std::string> files() const;
    // Whether `name` is a plain file directly inside the folder.
    bool holds(const std::string& name) const;
    // The names among `names` that the folder holds, each once, in the file list's order.
    std::vector<std::string> inListOrder(const std::vector<std::string>& names) const;

    // The site a file describes. A name the folder does not hold (gone meanwhile, or a link)
    // reads as a file without the section.
    ImportFile read(const std::string& name) const;

    // Deletes each named file that is still there. Throws std::runtime_error naming the files
    // that could not be deleted, after trying every one.
    void remove(const std::vector<std::string>& names) const;

private:
    std::filesystem::path folder_;
};

} // namespace torvane
