#pragma once

#include <string>

namespace torvane {

// One engine's request, as the request builder makes it.
struct SubmissionRequest {
    std::string method;        // "POST" or "GET", as written in the engine's definition
    std::string address;       // the address the request goes to
    std::string body;          // the form body: name=value pairs, each followed by "&"
    std::string engineAddress; // the engine's home address; for the error log only
};

} // namespace torvane
