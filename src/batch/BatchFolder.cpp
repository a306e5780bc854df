/*
 * Lists, checks, reads and deletes the files of one folder. Names that come from a caller pass
 * through holds() before the disk is read or changed, and files() applies the same rule to what it
 * finds. Nothing is cached, so each call sees the folder as it is at that moment.
 */
#include "batch/BatchFolder.h"

#include "engines/EngineSelection.h"
#include "site/IniFile.h"
#include "util/FileIo.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace torvane {

namespace fs = std::filesystem;

namespace {

// The explicit length 3 makes the NUL part of the searched set; without it the literal would end
// there.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace

BatchFolder::BatchFolder(fs::path baseDir) : folder_(std::move(baseDir) / kFolder) {}

std::vector<std::string> BatchFolder::files() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // A failed type check skips just this entry, because increment sets the error afresh
        // before the loop tests it again.
        if (plainName(name) && it->is_regular_file(error) && !it->is_symlink(error))
            names.push_back(name);
    }
    sortListEntries(names);
    return names;
}

bool BatchFolder::holds(const std::string& name) const {
    std::error_code error;
    // symlink_status does not follow links, so a link to a regular file is refused here, and a
    // missing file is simply not regular.
    return plainName(name) && fs::is_regular_file(fs::symlink_status(folder_ / name, error));
}

std::vector<std::string> BatchFolder::inListOrder(const std::vector<std::string>& names) const {
    std::vector<std::string> held;
    for (const std::string& name : names)
        if (holds(name) && std::find(held.begin(), held.end(), name) == held.end())
            held.push_back(name);
    sortListEntries(held);
    return held;
}

ImportFile BatchFolder::read(const std::string& name) const {
    if (!holds(name)) {
        // An empty INI gives the defaults. isText keeps its true, so the file is later reported as
        // lacking the section, not as binary.
        ImportFile none = ImportFile::read(IniFile());
        none.name = name;
        return none;
    }
    std::string bytes = readFile(folder_ / name).value_or("");
    // Tested before the next line moves the bytes away.
    const bool text = looksLikeText(bytes);
    ImportFile file = ImportFile::read(IniFile::fromBytes(std::move(bytes)));
    file.name = name;
    file.isText = text;
    return file;
}

void BatchFolder::remove(const std::vector<std::string>& names) const {
    std::string failed;
    for (const std::string& name : names) {
        if (!holds(name))
            continue;
        std::error_code error;
        // remove returns false without an error when the file has vanished since the check, which
        // counts as done.
        if (!fs::remove(folder_ / name, error) && error)
            failed += (failed.empty() ? "" : ", ") + name + " (" + error.message() + ")";
    }
    if (!failed.empty())
        throw std::runtime_error("Could not delete from the batch folder: " + failed);
}

} // namespace torvane
