#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torvane::test {

// A fresh folder under the system's temporary folder, removed with everything in it on exit.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

    // Writes bytes to a file below the folder, creating its folders.
    void write(std::string_view relative, std::string_view bytes) const;
    // The bytes of a file below the folder ("" when it is missing).
    std::string read(std::string_view relative) const;
    // The bytes of any file ("" when it is missing).
    static std::string readPath(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
};

} // namespace torvane::test
