#pragma once

#include "net/CurlWait.h"
#include "net/SubmissionRequest.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace torvane {

class Host;

// The answer to one request, or why there is none. The body is not kept: it goes to
// Host::transferEvent and to the body sink as it arrives.
struct HttpResult {
    bool ok = false; // a 2xx answer came back
    int status = 0;  // the answer's status code, 0 when none came
    // The status line after the protocol version ("404 Not Found"), cut to its first
    // maxStatusText bytes.
    std::string statusLine;
    std::string error;      // when !ok, "code: text"; see the codes below
    std::string retryAfter; // the answer's Retry-After header, when it had one (429, 503)
    // Where the answer came from, after any redirects the request followed.
    std::string finalAddress;
    // A redirect not followed (3xx): the address its Location names, made absolute.
    std::string redirectTo;
    // The first maxBodyStart bytes of the answer's body: enough for the reason a server gives
    // for a refusal, never the whole of a download.
    std::string bodyStart;
};

// Error codes callers rely on (the text follows ": "):
//   151  an answer that is not 2xx; the text is its status line ("151: 302 Found")
//   152  "No server specified in URL."
//   153  "Specified URLScheme is invalid." (anything but http and https)
//   301  "Interrupted": the request was abandoned
//   63   "Answer larger than N bytes": the body went past the limit (setBodyLimit)
//   56   "Answer header larger than 102400 bytes": one answer's header lines went past that
//   28   libcurl's time-out: the connection did not open, the answer stalled, or a download
//        passed its deadline (setLimits; "28: Not finished within the transfer deadline ...")
// A connection or name failure gives libcurl's code and its own text.
namespace httperror {
inline constexpr int status = 151;
inline constexpr int noServer = 152;
inline constexpr int badScheme = 153;
inline constexpr int interrupted = 301;
inline constexpr int tooLarge = 63;
inline constexpr int headerTooLarge = 56;
} // namespace httperror

// The longest status text kept; a server's own wording is never longer than a line of the log.
inline constexpr std::size_t maxStatusText = 255;
// The most body bytes an HttpResult keeps.
inline constexpr std::size_t maxBodyStart = 2048;
// The most header bytes one answer may bring.
inline constexpr std::size_t maxHeaderBytes = 102400;

// Sends form submissions and page requests over HTTP/1.0 (HTTP/1.1 when a request asks for it),
// one at a time, on the caller's thread.
// While it waits it calls Host::processEvents every few milliseconds, so a Cancel or Skip handled
// there can call abandon() and end the request at once. A request that cannot connect, or whose
// answer stalls, ends by itself after the program's transfer limits (transferLimits()). While the
// host holds the wait (the pause dialog), the answer collects in the socket and is read on return.
//
// Each answer reaches Host::transferEvent as it arrives: Start with the request address when the
// first byte comes, Header with each header line without its line end (the status line first, an
// empty line last), Chunk with each piece of the body, and End. A request that gets no answer
// sends no events.
class HttpTransport {
public:
    explicit HttpTransport(Host& host);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // A non-empty server sends every request through that HTTP proxy; an empty one sends
    // directly (proxy variables of the environment are ignored either way).
    void setProxy(std::string server, int port);

    // Time-outs of this transport's own in place of the program's.
    void setLimits(const TransferLimits& limits);

    // Receives each piece of an answer's body as it arrives, besides Host::transferEvent: for a
    // caller that reads the answer (the rank check's page buffer). Empty: no one reads it.
    using BodySink = std::function<void(std::string_view piece)>;
    void setBodySink(BodySink sink);

    // The most body bytes an answer may bring; past it the request ends and fails with
    // "63: Answer larger than N bytes". The default has no limit.
    void setBodyLimit(std::size_t maxBytes);

    // "POST" sends the body with its length, declared as the request's content type; "GET"
    // sends the address alone. Any other method sends nothing and fails
    // (unsupportedMethodMessage). HTTP/1.0 unless the request asks for HTTP/1.1. Redirects are
    // not followed: they come back as 151 errors.
    HttpResult send(const SubmissionRequest& request);

    // Gives up the request in progress; its send() returns "301: Interrupted". Does nothing
    // between requests.
    void abandon();

    bool busy() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

bool isSupportedMethod(const std::string& method);
// The failure text for a method that is neither "POST" nor "GET".
std::string unsupportedMethodMessage(const std::string& method);

} // namespace torvane
