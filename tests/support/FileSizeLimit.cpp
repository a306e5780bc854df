/*
 * Ignores SIGXFSZ before lowering the limit and restores them in reverse, so the signal cannot
 * strike in between.
 */
#include "support/FileSizeLimit.h"

#include <stdexcept>

namespace torvane::test {

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previousAction_);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    // Only the soft limit drops; an unprivileged process could not raise a lowered hard limit
    // again.
    lowered.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
        throw std::runtime_error("cannot lower the file size limit");
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

} // namespace torvane::test
