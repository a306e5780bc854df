#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace torvane {

// Whose key an IndexNow request carries, so that a refusal can say what to fix.
struct IndexNowTarget {
    std::string host;        // the host the URLs belong to
    std::string keyLocation; // where the engines look for the key file

    bool operator==(const IndexNowTarget&) const = default;
};

// One engine's request, as the request builder makes it.
struct SubmissionRequest {
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";

    std::string method;        // SITE/METHOD as written: "POST" or "GET" (GET sends no body)
    std::string address;       // SITE/ACTION, or the built-in template's address
    std::string body;          // name=value pairs, each followed by "&"
    std::string engineAddress; // SITE/URL: the engine's address, for the error log only

    // How a POST declares its body, and whether the request speaks HTTP/1.1. Form engines keep
    // the defaults; IndexNow endpoints take JSON over HTTP/1.1.
    std::string contentType = kContentType;
    bool http11 = false;
    // Redirects to follow (http and https only) before the answer counts. Submissions take a
    // redirect as their answer; a download (a sitemap) goes where it points.
    long maxRedirects = 0;
    // A download (a sitemap, a key file) ends at the transfer deadline; a submission waits as
    // long as its answer keeps coming.
    bool download = false;
    // Header lines sent besides those the transport writes itself ("Name", "value"): an API's
    // key or the answer format it is asked for.
    std::vector<std::pair<std::string, std::string>> headers = {};

    // Set for an IndexNow engine (a JSON POST of URLs).
    std::optional<IndexNowTarget> indexNow = std::nullopt;
    // Not empty: the request cannot be made (an unusable key or site address), nothing is sent,
    // and the engine fails with this text.
    std::string refusal = {};

    bool operator==(const SubmissionRequest&) const = default;
};

} // namespace torvane
