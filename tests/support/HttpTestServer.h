#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvane::test {

// One request as a test server received it.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query, as in the request line
    std::string version; // "HTTP/1.0"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string raw; // the bytes as received; only for the /raw/ routes

    // The first header of that name, compared without case; "" when there is none.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

// An HTTP server on loopback, in the test process, on free ports, serving on threads of its own.
//
// Routes (any method), served by cpp-httplib:
//   /ok       200 "Thank you for your submission."
//   /found    302 Found
//   /moved    301 Moved Permanently
//   /missing  404 Not Found (so does every unknown path)
//   /slow     200 whose body trickles in, a byte every 50 ms for 10 s
//   /stall    no answer for 10 s, then 200
// Routes under /raw/, served by a plain socket listener that keeps the request's bytes and answers
// with status lines a library would not write:
//   /raw/ok                 200 OK
//   /raw/moved-temporarily  302 Moved Temporarily
//   /raw/document-found     302 Document Found
//   /raw/object-moved       302 Object Moved
//   /raw/drop               the connection is closed without an answer
// The slow routes end early when the server stops, so tests do not wait for them.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // "http://127.0.0.1:PORT" + path, on the listener that serves the path.
    std::string url(std::string_view path) const;
    int port() const;
    int rawPort() const;

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    // A loopback port on which nothing listens, for connection failures.
    static int closedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace torvane::test
