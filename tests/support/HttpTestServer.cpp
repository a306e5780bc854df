/*
 * Runs two listeners on loopback inside the test process: a cpp-httplib server for ordinary
 * routes, and a plain socket loop whose status lines are written by hand. Both put a request into
 * one shared list before they answer it, so a test that has its answer can already find the
 * request there. One mutex guards that list and the table of answers added by tests, since the
 * serving threads and the test's thread use both. An atomic flag ends the waits and loops; the
 * destructor sets it before it joins the threads.
 */
#include "support/HttpTestServer.h"
#include "support/RawPeer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace torvane::test {

namespace {

using namespace std::chrono_literals;

// The two give 10 s / 50 ms = 200 steps, which is also the body length of /slow in bytes. A step
// is the longest sleep between two looks at the stop flag.
constexpr auto slowFor = 10s;
constexpr auto slowStep = 50ms;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The equal sizes checked above keep b[i] in range. The casts are needed because std::tolower
    // is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The status line is everything after the version, so a caller is free to choose the reason
// phrase. Location is sent with every status, 200 and 404 included. The body has 30 characters,
// hence "Content-Length: 30".
std::string rawAnswer(std::string_view statusLine) {
    const std::string body = "Thank you for your submission.";
    return "HTTP/1.0 " + std::string(statusLine) +
           "\r\nContent-Type: text/html\r\nLocation: /ok\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Splits the head of a request into its parts; the body is filled in by the caller.
RecordedRequest parseHead(std::string_view head) {
    RecordedRequest request;
    size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    // The target lies between the first and the last space, so "GET /a b HTTP/1.0" yields the
    // target "/a b". With fewer than two spaces the three fields stay empty.
    const size_t first = requestLine.find(' ');
    const size_t last = requestLine.rfind(' ');
    if (first != std::string_view::npos && last > first) {
        request.method = requestLine.substr(0, first);
        request.target = requestLine.substr(first + 1, last - first - 1);
        request.version = requestLine.substr(last + 1);
    }
    // The head comes without its closing blank line, so the last header has no CRLF after it. The
    // search then gives npos, the count passed to substr becomes huge and is cut to the end of the
    // head, and the loop stops after that line.
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd - start);
        const size_t colon = line.find(':');
        if (line.empty() || colon == std::string_view::npos)
            continue;
        std::string_view value = line.substr(colon + 1);
        // Only spaces before the value are dropped; those after it are kept as received.
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

} // namespace

// A header sent with an empty value and one not sent both give ""; hasHeader() tells them apart.
std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equalIgnoringCase(key, name))
            return value;
    return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
    for (const auto& entry : headers)
        if (equalIgnoringCase(entry.first, name))
            return true;
    return false;
}

// Lives on the heap at a fixed address, which the threads and route handlers rely on, as they hold
// pointers or references to it.
struct HttpTestServer::Impl {
    httplib::Server server;
    std::thread serverThread;
    int port = 0;

    // Owned here; -1 means there is nothing to close. The raw thread polls it, so it may be closed
    // only after that thread is joined.
    int rawFd = -1;
    int rawPort = 0;
    std::thread rawThread;

    // Goes from false to true once, in the destructor, and is read without the mutex.
    std::atomic<bool> stopping{false};
    // Guards `requests` and `responders`.
    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
    std::map<std::string, TestResponder> responders;

    // Returns a copy, so the lock is released before the responder runs and a responder may itself
    // call answer() or requests() without a deadlock. An unknown path gives an empty function,
    // which the caller tests as false.
    TestResponder responderFor(const std::string& path) {
        std::lock_guard lock(mutex);
        const auto found = responders.find(path);
        return found == responders.end() ? TestResponder{} : found->second;
    }

    void serveAnswer(const TestResponder& responder, const httplib::Request& req,
                     httplib::Response& res) {
        RecordedRequest request;
        request.method = req.method;
        request.target = req.target;
        request.version = req.version;
        for (const auto& [key, value] : req.headers)
            request.headers.emplace_back(key, value);
        request.body = req.body;
        // Shared, because the content provider below still reads the pieces after this function
        // has returned.
        auto answer = std::make_shared<TestAnswer>(responder(request));
        res.status = answer->status;
        for (const auto& [key, value] : answer->headers)
            res.set_header(key, value);
        // Pieces of 2, 0 and 3 bytes give a length of 5. The library keeps calling the provider
        // until that many bytes are written.
        size_t length = 0;
        for (const std::string& piece : answer->pieces)
            length += piece.size();
        if (length == 0) {
            // The library asks a provider of no length for more until it says it is done.
            res.set_content("", answer->contentType);
            return;
        }
        // The provider is asked again after each write; `next` remembers which piece is due.
        auto next = std::make_shared<size_t>(0);
        // Each call sends one piece whole and ignores the offset and length it is offered, since
        // the counter already holds the position.
        res.set_content_provider(length, answer->contentType,
                                 [this, answer, next](size_t, size_t, httplib::DataSink& sink) {
                                     if (*next >= answer->pieces.size())
                                         return true;
                                     // The first piece goes out at once. A stop during a later
                                     // delay returns false, which makes the library give up the
                                     // response.
                                     if (*next > 0 && answer->pieceDelay.count() > 0 &&
                                         !waitFor(answer->pieceDelay))
                                         return false;
                                     const std::string& piece = answer->pieces[(*next)++];
                                     // An empty piece writes nothing but still counts as success,
                                     // so the library asks again and the next piece follows after
                                     // its own delay.
                                     return piece.empty() || sink.write(piece.data(), piece.size());
                                 });
    }

    // Waits in short steps; false when the server began to stop meanwhile.
    bool waitFor(std::chrono::milliseconds total) {
        // The last step is cut to what remains: 120 ms is waited as 50, 50 and 20. A total of zero
        // returns true without sleeping.
        for (auto waited = 0ms; waited < total; waited += slowStep)
            if (!pause(std::min<std::chrono::milliseconds>(slowStep, total - waited)))
                return false;
        return true;
    }

    // Called from the library's threads and from the raw thread, hence the lock.
    void record(RecordedRequest request) {
        std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
    }

    // Builds the whole copy first and leaves the locking to the other overload, so the mutex is
    // held only for the push. `raw` stays empty here.
    void record(const httplib::Request& req) {
        RecordedRequest request;
        request.method = req.method;
        request.target = req.target;
        request.version = req.version;
        for (const auto& [key, value] : req.headers) {
            // Values the library adds of its own, not sent by the client.
            if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" ||
                key == "LOCAL_PORT")
                continue;
            request.headers.emplace_back(key, value);
        }
        request.body = req.body;
        record(std::move(request));
    }

    // Waits in short steps so that a stopping server is not held up.
    bool pause(std::chrono::milliseconds step) {
        // The flag is read after the sleep, so a stop is noticed at most one step late.
        std::this_thread::sleep_for(step);
        return !stopping;
    }

    // Wraps the handler so that the request is recorded before it runs; a test can therefore see a
    // /stall request while its client is still waiting. The same wrapper is registered for the
    // four methods below.
    void route(const std::string& pattern, httplib::Server::Handler handler) {
        auto recorded = [this, handler](const httplib::Request& req, httplib::Response& res) {
            record(req);
            handler(req, res);
        };
        server.Get(pattern, recorded);
        server.Post(pattern, recorded);
        server.Put(pattern, recorded);
        server.Delete(pattern, recorded);
    }

    // The library takes the first pattern that matches, in order of registration. The catch-all
    // must therefore stay last, and an answer a test adds for a path such as "/ok" is not reached.
    void addRoutes() {
        route("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("Thank you for your submission.", "text/html");
        });
        route("/found", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/ok");
        });
        route("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.status = 301;
            res.set_header("Location", "/ok");
        });
        route("/slow", [this](const httplib::Request&, httplib::Response& res) {
            const size_t length = slowFor / slowStep;
            res.set_content_provider(length, "text/plain",
                                     [this](size_t, size_t, httplib::DataSink& sink) {
                                         // Ends the body short of its declared length when the
                                         // server stops, so the serving thread can be joined soon.
                                         if (!pause(slowStep))
                                             return false;
                                         return sink.write(".", 1);
                                     });
        });
        route("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // The waiting happens in the condition: up to 200 pauses, or fewer once the server is
            // stopping. Nothing reaches the client before the handler returns.
            for (auto waited = 0ms; waited < slowFor && pause(slowStep); waited += slowStep) {
            }
            res.set_content("Late.", "text/plain");
        });
        route(".*", [this](const httplib::Request& req, httplib::Response& res) {
            // Looked up on each request, so tests may add answers while the server runs. The path
            // carries no query, so "/a?x=1" finds the answer for "/a".
            if (const TestResponder responder = responderFor(req.path)) {
                serveAnswer(responder, req, res);
                return;
            }
            res.status = 404;
            res.set_content("Not here.", "text/html");
        });
    }

    // Serves one connection at a time; further clients wait in the listen queue until the current
    // one is closed.
    void serveRaw() {
        while (!stopping) {
            pollfd listening{rawFd, POLLIN, 0};
            // The 20 ms limit brings the loop back to the stop flag even when no client comes.
            if (::poll(&listening, 1, 20) <= 0)
                continue;
            const int client = ::accept4(rawFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            answerRaw(client);
            ::close(client);
        }
    }

    // Reads one request, records it and answers by path. The caller keeps ownership of the socket
    // and closes it.
    void answerRaw(int client) {
        std::string bytes;
        // npos means that the end of the head, and so the size of the request, is not yet known.
        size_t headEnd = std::string::npos;
        size_t wanted = std::string::npos;
        // Bounds the wait for a client that never completes its request.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!stopping && std::chrono::steady_clock::now() < deadline) {
            if (headEnd != std::string::npos && bytes.size() >= wanted)
                break;
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
            if (headEnd == std::string::npos) {
                // Searches all bytes so far, as the blank line may be split between two reads.
                headEnd = bytes.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const RecordedRequest head =
                        parseHead(std::string_view(bytes).substr(0, headEnd));
                    const std::string length = head.header("Content-Length");
                    // A head of 100 bytes with a Content-Length of 20 needs 100 + 4 + 20 = 124
                    // bytes; the 4 are the blank line's CRLFs. Without that header the request is
                    // complete at 104.
                    wanted = headEnd + 4 + (length.empty() ? 0 : std::stoul(length));
                }
            }
        }
        // A request whose head never ended is neither recorded nor answered.
        if (headEnd == std::string::npos)
            return;
        RecordedRequest request = parseHead(std::string_view(bytes).substr(0, headEnd));
        // Shorter than the declared length if the client closed early or the deadline passed.
        request.body = bytes.substr(headEnd + 4);
        request.raw = bytes;
        // Must be taken before the request is moved away on the next line. Without a '?' the find
        // gives npos and the whole target is the path.
        const std::string path = request.target.substr(0, request.target.find('?'));
        record(std::move(request));

        if (path == "/raw/ok")
            sendAll(client, rawAnswer("200 OK"));
        else if (path == "/raw/moved-temporarily")
            sendAll(client, rawAnswer("302 Moved Temporarily"));
        else if (path == "/raw/document-found")
            sendAll(client, rawAnswer("302 Document Found"));
        else if (path == "/raw/object-moved")
            sendAll(client, rawAnswer("302 Object Moved"));
        else if (path != "/raw/drop")
            sendAll(client, rawAnswer("404 Not Found"));
    }
};

HttpTestServer::HttpTestServer() : impl_(std::make_unique<Impl>()) {
    Impl& impl = *impl_;
    impl.addRoutes();
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
    if (impl.port <= 0)
        throw std::runtime_error("the test HTTP server cannot bind a loopback port");
    // The port was bound above, so it is known before the thread starts to accept.
    impl.serverThread = std::thread([&impl] { impl.server.listen_after_bind(); });

    impl.rawFd = bindLoopback(impl.rawPort);
    if (::listen(impl.rawFd, 16) != 0)
        throw std::runtime_error("the raw test listener cannot listen");
    impl.rawThread = std::thread([&impl] { impl.serveRaw(); });

    // Waits at most 500 times 10 ms, 5 s in all, and then returns even if the server does not yet
    // report that it runs.
    for (int i = 0; i < 500 && !impl.server.is_running(); ++i)
        std::this_thread::sleep_for(10ms);
}

// The flag comes first, so that slow handlers and the raw loop let go of their threads. The raw
// socket is closed last, when no thread polls it any more.
HttpTestServer::~HttpTestServer() {
    impl_->stopping = true;
    impl_->server.stop();
    if (impl_->serverThread.joinable())
        impl_->serverThread.join();
    if (impl_->rawThread.joinable())
        impl_->rawThread.join();
    if (impl_->rawFd >= 0)
        ::close(impl_->rawFd);
}

// The prefix picks the port and the path is appended as it stands, so it must begin with a slash.
std::string HttpTestServer::url(std::string_view path) const {
    const int which = path.starts_with("/raw/") ? impl_->rawPort : impl_->port;
    return "http://127.0.0.1:" + std::to_string(which) + std::string(path);
}

int HttpTestServer::port() const {
    return impl_->port;
}
int HttpTestServer::rawPort() const {
    return impl_->rawPort;
}

void HttpTestServer::answer(std::string path, TestResponder responder) {
    std::lock_guard lock(impl_->mutex);
    // A request already being answered keeps the copy of the old responder it took.
    impl_->responders[std::move(path)] = std::move(responder);
}

void HttpTestServer::answer(std::string path, TestAnswer fixed) {
    // The lambda owns the answer and hands out a copy for each request.
    answer(std::move(path), [fixed = std::move(fixed)](const RecordedRequest&) { return fixed; });
}

// A snapshot: requests that arrive later do not change the returned list.
std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

// Leaves the answers added by the test in place.
void HttpTestServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

// The lambda runs on the first call only; later calls return the same port.
int HttpTestServer::closedPort() {
    // Bound but never listening: connections to it are refused, and no one else can take it
    // while the socket lives. The socket stays open for the life of the test program.
    static const int port = [] {
        int p = 0;
        bindLoopback(p);
        return p;
    }();
    return port;
}

} // namespace torvane::test
