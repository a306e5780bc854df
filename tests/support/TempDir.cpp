/*
 * Makes a uniquely named folder and deletes its whole tree in the destructor; reads and writes
 * take paths relative to it.
 */
#include "support/TempDir.h"

#include "util/FileIo.h"

#include <cstdlib>
#include <stdexcept>

namespace torvane::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvane-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so `pattern` holds the real path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed removal there instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view relative, std::string_view bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    writeFileAtomic(file, bytes);
}

std::string TempDir::read(std::string_view relative) const {
    return readPath(path_ / relative);
}

std::string TempDir::readPath(const std::filesystem::path& file) {
    return readFile(file).value_or("");
}

} // namespace torvane::test
