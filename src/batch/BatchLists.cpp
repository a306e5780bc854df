/*
 * Keeps named lists as line files next to an index of their names. Saving, loading and removing
 * all begin with listFile(), which turns a name into a path and throws for an unusable one, so a
 * bad name is refused before anything is read or written. The object holds only the base
 * directory; the index is read from disk each time it is needed.
 */
#include "batch/BatchLists.h"

#include "site/LineList.h"

#include <algorithm>

namespace torvane {

BatchLists::BatchLists(std::filesystem::path baseDir) : baseDir_(std::move(baseDir)) {}

std::optional<std::string> BatchLists::nameProblem(const std::string& name) {
    // The name becomes one file name inside `sites` ("" + ".tvb" and ".." + ".tvb" included), so
    // only a separator could reach another folder; a line break would split the name in the index.
    if (name.find_first_of(std::string("/\\\0\r\n", 5)) != std::string::npos)
        return "A batch list name cannot contain \"/\", \"\\\" or a line break. "
               "Please choose another name.";
    return std::nullopt;
}

bool BatchLists::indexExists() const {
    std::error_code ignored;
    return std::filesystem::is_regular_file(baseDir_ / kIndexFile, ignored);
}

LineList BatchLists::names() const {
    return readLineList(baseDir_ / kIndexFile).value_or(LineList{});
}

std::filesystem::path BatchLists::listFile(const std::string& name) const {
    if (auto problem = nameProblem(name))
        throw BatchListError(*problem);
    return baseDir_ / "sites" / (name + kListExtension);
}

void BatchLists::save(const std::string& name, const std::vector<std::string>& entries) const {
    const std::filesystem::path file = listFile(name);
    // A first save may find no folder yet, and both the index and the list file go into it.
    std::filesystem::create_directories(file.parent_path());
    LineList index = names();
    // The unnamed list is stored as "sites/.tvb" but stays out of the index. Saving a known name
    // again keeps its place there.
    if (!name.empty() && std::find(index.begin(), index.end(), name) == index.end())
        index.append(name);
    writeLineList(baseDir_ / kIndexFile, index);
    writeLineList(file, entries);
}

LineList BatchLists::load(const std::string& name) const {
    const std::filesystem::path file = listFile(name);
    auto lines = readLineList(file);
    if (!lines) {
        std::error_code ignored;
        // Checked only after the read has failed, to choose between the two messages.
        const bool exists = std::filesystem::exists(file, ignored);
        throw BatchListError("Cannot open file \"" + file.string() + "\": " +
                             (exists ? "the file cannot be read." : "no batch list of that name."));
    }
    return std::move(*lines);
}

void BatchLists::remove(const std::string& name) const {
    const std::filesystem::path file = listFile(name);
    // Without an index there is nothing to take the name from, and skipping the step avoids
    // creating an empty one.
    if (indexExists()) {
        LineList index = names();
        if (const auto found = std::find(index.begin(), index.end(), name); found != index.end()) {
            index.erase(static_cast<size_t>(found - index.begin()));
            writeLineList(baseDir_ / kIndexFile, index);
        }
    }
    std::error_code error;
    // A list file that is already gone sets no error, so removing such a name still succeeds.
    std::filesystem::remove(file, error);
    if (error)
        throw std::runtime_error("Cannot delete file \"" + file.string() +
                                 "\": " + error.message());
}

} // namespace torvane
