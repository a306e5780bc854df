#pragma once

#include <csignal>
#include <cstddef>
#include <sys/resource.h>

namespace torvane::test {

// Makes this process's writes fail past a file size, as a full disk would: a write that would
// take a file past `bytes` writes what fits and the next one fails (EFBIG). The signal the
// system sends meanwhile is ignored. The old limit and signal handling come back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    struct sigaction previousAction_ {};
};

} // namespace torvane::test
