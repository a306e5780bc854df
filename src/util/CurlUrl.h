#pragma once

// libcurl's URL parser (curl_url), owned: the handle and each text it hands out are freed with
// libcurl's own functions when they go out of scope. It parses only; no transfer is involved, so
// every layer that reads addresses may use it.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace torvane {

struct CurlUrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;
using CurlText = std::unique_ptr<char, CurlTextFree>;

// `text` parsed as a URL, relative to `base` when one is given; null when either is no URL (or
// memory ran out). `flags` are curl_url_set's for `text` (CURLU_URLENCODE, ...).
CurlUrl parseCurlUrl(const std::string& text, unsigned flags = 0, const std::string& base = {});

// One part of a parsed URL; nothing when it has none.
std::optional<std::string> curlUrlPart(CURLU* url, CURLUPart which, unsigned flags = 0);

} // namespace torvane
