#pragma once

#include <chrono>
#include <functional>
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

// What a route added by a test answers.
struct TestAnswer {
    int status = 200;
    std::string contentType = "text/html";
    std::vector<std::pair<std::string, std::string>> headers;
    // The body, sent as separate writes with `pieceDelay` before each one after the first, so
    // that a client receives the pieces apart. Content-Length is their total.
    std::vector<std::string> pieces;
    std::chrono::milliseconds pieceDelay{0};
};
using TestResponder = std::function<TestAnswer(const RecordedRequest&)>;

// An HTTP server on loopback, in the test process, on free ports, serving on threads of its own.
//
// Routes (any method), served by cpp-httplib:
//   /ok       200 "Thank you for your submission."
//   /found    302 Found
//   /moved    301 Moved Permanently
//   /missing  404 Not Found (so does every unknown path)
//   /slow     200 whose body trickles in, a byte every 50 ms for 10 s
//   /stall    no answer for 10 s, then 200
// and any path a test adds with answer(); paths not named here answer 404 "Not here.".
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

    // Serves `path` (the target without its query; any method) with what the responder returns.
    // The responder runs on the server's threads. A later call for the same path replaces it.
    void answer(std::string path, TestResponder responder);
    // The same answer every time.
    void answer(std::string path, TestAnswer fixed);

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    // A loopback port on which nothing listens, for connection failures.
    static int closedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace torvane::test
