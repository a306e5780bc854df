/*
 * Wraps libcurl's URL handle so that a failed step gives an empty result.
 */
#include "util/CurlUrl.h"

namespace torvane {

CurlUrl parseCurlUrl(const std::string& text, unsigned flags, const std::string& base) {
    CurlUrl url(curl_url());
    if (!url)
        return nullptr;
    if (!base.empty() && curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
        return nullptr;
    // With the base already in the handle, libcurl resolves a relative text against it.
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK)
        return nullptr;
    return url;
}

std::optional<std::string> curlUrlPart(CURLU* url, CURLUPart which, unsigned flags) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, flags) != CURLUE_OK || !raw)
        return std::nullopt;
    // Takes ownership before the copy, which may throw.
    const CurlText owned(raw);
    return std::string(raw);
}

} // namespace torvane
