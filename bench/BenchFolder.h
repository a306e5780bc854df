#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <stdlib.h>

namespace torvane::bench {

// A fresh folder under the system's temporary folder for a benchmark's files, with the given
// folders in it, removed with everything in it when the benchmark program ends. (The tests'
// TempDir is not linked into a build without tests.)
class BenchFolder {
public:
    explicit BenchFolder(std::initializer_list<const char*> folders) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "torvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        for (const char* folder : folders)
            std::filesystem::create_directories(path_ / folder);
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace torvane::bench
