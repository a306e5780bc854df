#pragma once

#include "indexnow/IndexNowKey.h"

#include <string>
#include <string_view>

namespace torvane {

class HttpTransport;

// What the key file of a site says about the key.
struct KeyFileCheck {
    enum Kind {
        HoldsKey,   // the file is there and holds the key
        Missing,    // no file came back (an error status, or the site could not be reached)
        OtherKey,   // a file came back holding something else
        Redirected, // the address answers with a redirect, which the engines do not follow
        NotChecked, // the key, the key location or the site's address cannot be used
    };
    Kind kind = NotChecked;
    std::string location; // the key file's address, when there is one
    std::string message;  // one sentence for the user

    bool ok() const { return kind == HoldsKey; }
};

// Fetches the key file that IndexNow engines will look for when `siteAddress` (as the site files
// hold it) is submitted with these settings, and compares it with the key; white space around
// the file's text does not count. The transport's body sink and limit serve the request and are
// cleared after it. Returns when the answer is in; HttpTransport::abandon ends the wait at once.
KeyFileCheck checkKeyFile(HttpTransport& transport, std::string_view siteAddress,
                          const IndexNowKeySettings& keys);

} // namespace torvane
