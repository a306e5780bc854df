#pragma once

#include <cstdio>
#include <cstdlib>

namespace torvane::fuzz {

// A property every input must keep; a broken one stops the fuzzer with the input that broke it.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace torvane::fuzz
