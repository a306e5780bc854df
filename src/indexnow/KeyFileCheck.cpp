/*
 * Fetches a site's key file and sorts the outcome into one of the kinds of KeyFileCheck, with a
 * sentence for the user. The settings and the site's address are turned into the file's address
 * first, and a refusal there returns before anything is sent. The body is then gathered through
 * the transport's sink, and the answer is judged by its status before its text.
 */
#include "indexnow/KeyFileCheck.h"

#include "indexnow/WebAddress.h"
#include "net/HttpTransport.h"

#include <limits>

namespace torvane {

namespace {

// A key is at most 128 characters; anything much longer is not a key file.
constexpr std::size_t kKeyFileLimit = 4096;

// The byte order mark is dropped only at the very start, before the white space; the result is a
// view into the caller's text.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

KeyFileCheck checkKeyFile(HttpTransport& transport, std::string_view siteAddress,
                          const IndexNowKeySettings& keys) {
    KeyFileCheck check;
    try {
        requireUsableKey(keys.key);
        const auto site = parseWebAddress(webAddressFromSiteText(siteAddress));
        if (!site)
            throw IndexNowRefusal("The site's address " + std::string(siteAddress) +
                                  " is not an http or https address with a host");
        check.location = keyLocationFor(*site, keys);
    } catch (const IndexNowRefusal& refusal) {
        // kind is still NotChecked here, its initial value, since nothing was asked of the site.
        check.message = refusal.what();
        return check;
    }

    std::string text;
    transport.setBodyLimit(kKeyFileLimit);
    // The sink holds a reference to the local text, so it has to be replaced before this function
    // returns.
    transport.setBodySink([&text](std::string_view piece) { text.append(piece); });
    SubmissionRequest request;
    request.method = "GET";
    request.address = check.location;
    request.http11 = true;
    request.download = true;
    const HttpResult result = transport.send(request);
    transport.setBodySink({});
    transport.setBodyLimit(std::numeric_limits<std::size_t>::max());

    // Tested before ok, so that a redirect gets its own kind and advice however the transport
    // rates it.
    if (result.status >= 300 && result.status < 400) {
        check.kind = KeyFileCheck::Redirected;
        check.message = "The key file at " + check.location + " redirects to " +
                        (result.redirectTo.empty() ? "another address" : result.redirectTo) + " (" +
                        result.statusLine + "); serve it at the address itself";
    } else if (!result.ok && result.status == 0) {
        // Status 0 means that no answer came, so the transport's error is all there is to report.
        check.kind = KeyFileCheck::Missing;
        check.message =
            "The key file at " + check.location + " could not be fetched (" + result.error + ")";
    } else if (!result.ok) {
        check.kind = KeyFileCheck::Missing;
        check.message = "No key file at " + check.location + " (" + result.error + "): upload " +
                        keyFileName(keys.key) + " holding the key there";
    } else if (trimmed(text) != keys.key) {
        // The comparison is exact: a key in other letter case, or one followed by a second line of
        // text, counts as another key.
        check.kind = KeyFileCheck::OtherKey;
        check.message = "The file at " + check.location +
                        " does not hold the key of IndexNowKey: replace it with " +
                        keyFileName(keys.key);
    } else {
        check.kind = KeyFileCheck::HoldsKey;
        check.message = "The key file at " + check.location + " holds the key";
    }
    return check;
}

} // namespace torvane
