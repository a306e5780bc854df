#pragma once

#include <string>

namespace torvane {

// One engine's request, as the request builder makes it.
struct SubmissionRequest {
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";

    std::string method;        // SITE/METHOD as written: "POST" or "GET" (GET sends no body)
    std::string address;       // SITE/ACTION, or the built-in template's address
    std::string body;          // name=value pairs, each followed by "&"
    std::string engineAddress; // SITE/URL: the engine's address, for the error log only

    bool operator==(const SubmissionRequest&) const = default;
};

} // namespace torvane
