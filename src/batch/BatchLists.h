#pragma once

#include "site/LineList.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvane {

// A batch list that cannot be saved or loaded: a name that is not a plain file name, or a list
// file that is missing. The text is meant for the user.
class BatchListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The named batch lists under `sites`: the index of names (one a line, in the order each was
// first saved, no name twice) and one list file per name, "sites/NAME.tvb", holding the sites to
// submit in their list order.
class BatchLists {
public:
    static constexpr const char* kIndexFile = "sites/tvxbatch.tvx";
    static constexpr const char* kListExtension = ".tvb";

    explicit BatchLists(std::filesystem::path baseDir);

    // The text to show when a name typed by the user cannot be a list file inside `sites`
    // (holding "/", "\", a line break or a NUL byte); nothing when the name is usable.
    static std::optional<std::string> nameProblem(const std::string& name);

    bool indexExists() const;
    // The saved names; empty when the index is missing.
    LineList names() const;
    // sites/NAME.tvb; throws BatchListError for an unusable name.
    std::filesystem::path listFile(const std::string& name) const;

    // Save: the name joins the index (unless it is empty or there already), the index is rewritten,
    // then the list file is replaced with the entries. Throws BatchListError for an unusable name
    // (nothing written) and std::runtime_error when a file cannot be written.
    void save(const std::string& name, const std::vector<std::string>& entries) const;
    // Load: the lines of the list file. Throws BatchListError when the name is unusable or the
    // file does not exist, so the caller can keep the list it has.
    LineList load(const std::string& name) const;
    // Delete: the name leaves the index (which is rewritten), then the list file goes, so that no
    // name in the index is ever left without its file. Throws BatchListError for an unusable name
    // and std::runtime_error when a file cannot be written or removed.
    void remove(const std::string& name) const;

private:
    std::filesystem::path baseDir_;
};

} // namespace torvane
