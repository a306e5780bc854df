#pragma once

namespace torvane::test {

// Whether this build runs under a sanitizer, whose own bookkeeping inflates every allocation:
// tests of peak memory have nothing to measure there.
constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    return false;
}

} // namespace torvane::test
