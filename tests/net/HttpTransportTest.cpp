/*
 * Runs HttpTransport against local servers and checks what goes over the wire, what comes back in
 * HttpResult and what the host is told meanwhile. The fixture ties a recording host to one
 * transport: during send the transport calls the host's processEvents, from which a test can
 * abandon the request or throw, and passes the answer on through transferEvent. Recorded requests
 * show the sending side, raw peers supply answers an ordinary server would not give, and a proxy
 * fixture covers indirect requests. Proxy, limits and body sink stay set on a transport between
 * requests, so tests that change them midway depend on the order of their steps.
 */
#include "net/HttpTransport.h"

#include "host/Host.h"
#include "support/HttpTestServer.h"
#include "support/RawPeer.h"
#include "support/TinyproxyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace torvane {
namespace {

using test::HttpTestServer;
using test::RawPeer;
using test::SilentListener;
using test::TinyproxyFixture;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A host whose message point runs what the test puts there, and which keeps the traffic events.
class ScriptedHost : public Host {
public:
    // Runs inside send, on each message point. Left empty, it is skipped.
    std::function<void()> atMessagePoint;
    std::vector<Clock::time_point> messagePoints;
    std::vector<std::pair<TransferEvent, std::string>> transfers;

    // The time is noted before the callback runs, so a message point that abandons the request or
    // throws is still recorded.
    void processEvents() override {
        messagePoints.push_back(Clock::now());
        if (atMessagePoint)
            atMessagePoint();
    }
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
    bool askYesNo(const std::string&) override { return false; }
    std::optional<std::string> chooseOpenFile(const FileChoice&) override { return {}; }
    std::optional<std::string> chooseSaveFile(const FileChoice&) override { return {}; }
    void playSound(const std::string&) override {}
    void openBrowser(const std::string&) override {}
    // The text arrives as a view, so it is copied into a string that outlives the call.
    void transferEvent(TransferEvent event, std::string_view text) override {
        transfers.emplace_back(event, std::string(text));
    }
};

SubmissionRequest get(std::string address) {
    return {"GET", std::move(address), "", ""};
}

SubmissionRequest post(std::string address, std::string body) {
    return {"POST", std::move(address), std::move(body), ""};
}

// The transport is built with a reference to the host, so host must be declared before it. Members
// are destroyed in reverse order, which means the transport goes first, while host and server
// still exist. Every test gets a fresh set.
class HttpTransportTest : public ::testing::Test {
protected:
    HttpTestServer server;
    ScriptedHost host;
    HttpTransport transport{host};
};

TEST_F(HttpTransportTest, TwoHundredReturnsTheAnswer) {
    const HttpResult result = transport.send(post(server.url("/ok"), "a=1&"));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.statusLine, "200 OK");
    EXPECT_EQ(result.error, "");
}

struct ErrorCase {
    const char* name;
    std::string method;
    std::string address; // "$" stands for the test server, "#" for a closed port
    std::string error;   // exact, or a prefix when it ends with "..."
    // Decides whether exactly one request or none must be recorded, which separates errors found
    // before sending from those found in the answer.
    bool reachesServer;
};

std::string expand(std::string text, const HttpTestServer& server) {
    if (const auto at = text.find('$'); at != std::string::npos)
        text.replace(at, 1, "127.0.0.1:" + std::to_string(server.port()));
    if (const auto at = text.find('@'); at != std::string::npos)
        text.replace(at, 1, "127.0.0.1:" + std::to_string(server.rawPort()));
    if (const auto at = text.find('#'); at != std::string::npos)
        text.replace(at, 1, "127.0.0.1:" + std::to_string(HttpTestServer::closedPort()));
    return text;
}

// Codes 151 to 153 are the transport's own: a status that is not a success, a missing server, a
// bad scheme. Codes 7 and 52 are libcurl's, for a failed connection and an empty reply. A redirect
// is reported, not followed, so it too leaves one request. An empty address counts as a missing
// server, while "$/ok" counts as a bad scheme.
TEST_F(HttpTransportTest, ErrorsCarryTheCodesCallersRelyOn) {
    // "$" is the library-served port, "@" the raw one, "#" a port where nothing listens.
    const std::vector<ErrorCase> cases = {
        {"not found", "POST", "http://$/missing", "151: 404 Not Found", true},
        {"302 Found", "POST", "http://$/found", "151: 302 Found", true},
        {"301", "GET", "http://$/moved", "151: 301 Moved Permanently", true},
        {"302 Moved Temporarily", "POST", "http://@/raw/moved-temporarily",
         "151: 302 Moved Temporarily", true},
        {"302 Document Found", "GET", "http://@/raw/document-found", "151: 302 Document Found",
         true},
        {"302 other wording", "POST", "http://@/raw/object-moved", "151: 302 Object Moved", true},
        {"dropped connection", "POST", "http://@/raw/drop", "52: ...", true},
        {"refused connection", "POST", "http://#/ok", "7: ...", false},
        {"https is not a bad scheme", "GET", "https://#/ok", "7: ...", false},
        {"upper-case scheme", "GET", "HTTP://$/missing", "151: 404 Not Found", true},
        {"ftp scheme", "GET", "ftp://$/ok", "153: Specified URLScheme is invalid.", false},
        {"no scheme", "POST", "$/ok", "153: Specified URLScheme is invalid.", false},
        {"no server", "POST", "http:///ok", "152: No server specified in URL.", false},
        {"no server but a port", "GET", "http://:80/ok", "152: No server specified in URL.", false},
        {"empty address", "POST", "", "152: No server specified in URL.", false},
        {"other method", "PUT", "http://$/ok",
         "Method \"PUT\" is neither POST nor GET; nothing was sent.", false},
        {"lower-case method", "post", "http://$/ok",
         "Method \"post\" is neither POST nor GET; nothing was sent.", false},
        {"empty method", "", "http://$/ok",
         "Method \"\" is neither POST nor GET; nothing was sent.", false},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by all cases, so its list is emptied to make the count below belong
        // to this case alone.
        server.clearRequests();
        const HttpResult result = transport.send({c.method, expand(c.address, server), "a=1&", ""});
        EXPECT_FALSE(result.ok);
        if (c.error.ends_with("...")) {
            // Cuts off the three dots, so "52: ..." is compared as "52: ". The wording after it
            // belongs to libcurl and is not pinned.
            const std::string prefix = c.error.substr(0, c.error.size() - 3);
            EXPECT_TRUE(result.error.starts_with(prefix)) << result.error;
            EXPECT_GT(result.error.size(), prefix.size() + 5) << "libcurl's own text follows";
        } else {
            EXPECT_EQ(result.error, c.error);
        }
        EXPECT_EQ(server.requests().size(), c.reachesServer ? 1u : 0u);
    }
}

// The request is compared byte for byte, so header order, the HTTP version and the absence of
// extra headers all count. The body goes out as given, with its space unescaped, and its 39 bytes
// match the Content-Length. The helper names no content type, so the form type is expected.
TEST_F(HttpTransportTest, PostSendsTheFormBodyWithItsTypeAndLength) {
    const std::string body = "url=http://site.example/&title=My Site&";
    const HttpResult result = transport.send(post(server.url("/raw/ok"), body));
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string host = "127.0.0.1:" + std::to_string(server.rawPort());
    EXPECT_EQ(server.requests()[0].raw, "POST /raw/ok HTTP/1.0\r\n"
                                        "Host: " +
                                            host +
                                            "\r\n"
                                            "User-Agent: devSoft's HTTP Component V1.0\r\n"
                                            "Accept: */*\r\n"
                                            "Content-Type: application/x-www-form-urlencoded\r\n"
                                            "Content-Length: 39\r\n"
                                            "\r\n" +
                                            body);
}

TEST_F(HttpTransportTest, AJsonPostGoesOverHttp11WithItsTypeAndNoWaitForContinue) {
    // libcurl can add "Expect: 100-continue" to an HTTP/1.1 POST once its body is large enough,
    // and then waits before sending the body. The comparison of the whole request below would fail
    // on such a line.
    SubmissionRequest request = post(server.url("/raw/ok"), std::string(2000, 'x'));
    request.contentType = "application/json; charset=utf-8";
    request.http11 = true;
    const HttpResult result = transport.send(request);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string host = "127.0.0.1:" + std::to_string(server.rawPort());
    EXPECT_EQ(server.requests()[0].raw, "POST /raw/ok HTTP/1.1\r\n"
                                        "Host: " +
                                            host +
                                            "\r\n"
                                            "User-Agent: devSoft's HTTP Component V1.0\r\n"
                                            "Accept: */*\r\n"
                                            "Content-Type: application/json; charset=utf-8\r\n"
                                            "Content-Length: 2000\r\n"
                                            "\r\n" +
                                            request.body);
}

TEST_F(HttpTransportTest, TheAnswerCarriesItsRetryAfter) {
    test::TestAnswer busy;
    busy.status = 429;
    // The lower-case name and the padding show that the header is matched without regard to case
    // and its value trimmed.
    busy.headers = {{"retry-after", " 120 "}};
    server.answer("/busy", busy);
    const HttpResult result = transport.send(get(server.url("/busy")));
    EXPECT_EQ(result.error, "151: 429 Too Many Requests");
    EXPECT_EQ(result.retryAfter, "120");
    // An answer without the header leaves the field empty, so a value from the request before must
    // not linger.
    EXPECT_EQ(transport.send(get(server.url("/ok"))).retryAfter, "");
}

TEST_F(HttpTransportTest, GetSendsTheAddressAlone) {
    // The body given here must leave no trace: no Content-Type, no Content-Length and nothing
    // after the blank line.
    const HttpResult result =
        transport.send({"GET", server.url("/raw/ok?url=a b&x=1"), "ignored", ""});
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string host = "127.0.0.1:" + std::to_string(server.rawPort());
    // A space cannot stand in a request line; it goes as %20.
    EXPECT_EQ(server.requests()[0].raw, "GET /raw/ok?url=a%20b&x=1 HTTP/1.0\r\n"
                                        "Host: " +
                                            host +
                                            "\r\n"
                                            "User-Agent: devSoft's HTTP Component V1.0\r\n"
                                            "Accept: */*\r\n"
                                            "\r\n");
}

// POST and GET alternate, so each GET follows a POST whose body or headers could leak into it.
// Entries 8 and 9 are the last pair, sent with n=4.
TEST_F(HttpTransportTest, OneTransportServesManyRequestsOfBothMethods) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(transport.send(post(server.url("/ok"), "n=" + std::to_string(i))).ok);
        EXPECT_TRUE(transport.send(get(server.url("/ok?n=" + std::to_string(i)))).ok);
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_EQ(requests[8].method, "POST");
    EXPECT_EQ(requests[8].body, "n=4");
    EXPECT_EQ(requests[9].method, "GET");
    EXPECT_FALSE(requests[9].hasHeader("Content-Type"));
    EXPECT_FALSE(requests[9].hasHeader("Content-Length"));
    EXPECT_EQ(requests[9].body, "");
}

TEST_F(HttpTransportTest, TransferEventsFollowTheAnswer) {
    const std::string address = server.url("/raw/ok");
    ASSERT_TRUE(transport.send(get(address)).ok);
    const auto& events = host.transfers;
    // Stops the test before the indexed checks below if too few events arrived.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), std::make_pair(TransferEvent::Start, address));
    EXPECT_EQ(events[1], std::make_pair(TransferEvent::Header, std::string("HTTP/1.0 200 OK")));
    EXPECT_EQ(events.back(), std::make_pair(TransferEvent::End, std::string()));
    std::string body;
    std::vector<std::string> headers;
    for (const auto& [event, text] : events) {
        if (event == TransferEvent::Chunk)
            body += text;
        if (event == TransferEvent::Header)
            headers.push_back(text);
    }
    EXPECT_EQ(body, "Thank you for your submission.");
    // Header lines arrive without their line ends, beginning with the status line. The empty last
    // entry is the blank line that closes the header.
    EXPECT_EQ(headers, (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Type: text/html",
                                                 "Location: /ok", "Content-Length: 30", ""}));
}

// A reader of the answer gets its pieces as they came, and the limit ends an answer that is too
// large without keeping the rest of it.
TEST_F(HttpTransportTest, BodySinkGetsThePiecesAndTheLimitStopsALargeAnswer) {
    test::TestAnswer threePieces;
    threePieces.pieces = {"first ", "second ", "third"};
    // The pause keeps the pieces apart on the wire; sent back to back, they could be read together
    // and reach the sink as one.
    threePieces.pieceDelay = 100ms;
    server.answer("/pieces", threePieces);
    std::vector<std::string> pieces;
    transport.setBodySink([&](std::string_view piece) { pieces.emplace_back(piece); });
    HttpResult result = transport.send(get(server.url("/pieces")));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(pieces, (std::vector<std::string>{"first ", "second ", "third"}));

    // The three pieces hold 6 + 7 + 5 = 18 bytes, so the second one already passes the limit of
    // 12.
    transport.setBodyLimit(12);
    result = transport.send(get(server.url("/pieces")));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "63: Answer larger than 12 bytes");

    transport.setBodyLimit(30);
    // A request stopped by the limit leaves the transport fit for the next one, and a new limit
    // takes effect without a new transport.
    EXPECT_TRUE(transport.send(get(server.url("/ok"))).ok);
}

// One request fails after reaching the server and the other before anything is sent. Neither
// brings an answer, so not even a Start event may appear.
TEST_F(HttpTransportTest, NoTransferEventsWithoutAnAnswer) {
    EXPECT_FALSE(transport.send(post(server.url("/raw/drop"), "")).ok);
    EXPECT_FALSE(transport.send(get("ftp://127.0.0.1/")).ok);
    EXPECT_TRUE(host.transfers.empty());
}

// Cancel and Skip reach the transport from inside the host's message point. The request must end
// at once, and the message point must come round often enough for a click to be served quickly.
TEST_F(HttpTransportTest, AbandonEndsTheRequestAtOnce) {
    for (const char* route : {"/stall", "/slow"}) {
        SCOPED_TRACE(route);
        host.messagePoints.clear();
        // Clearing per route means that after the loop the list holds the events of "/slow" alone,
        // which the checks below it depend on.
        host.transfers.clear();
        const auto start = Clock::now();
        std::optional<Clock::time_point> pressed;
        host.atMessagePoint = [&] {
            // Presses once, about 300 ms into the request, so that several message points have
            // passed and there are gaps to measure.
            if (!pressed && Clock::now() - start > 300ms) {
                pressed = Clock::now();
                transport.abandon();
            }
        };
        const HttpResult result = transport.send(get(server.url(route)));
        const auto returned = Clock::now();
        // The callback refers to locals of this round, so it has to go before they do; the request
        // after the loop would otherwise call it.
        host.atMessagePoint = nullptr;

        // Guards the dereference below, in case the request ended before the press.
        ASSERT_TRUE(pressed);
        EXPECT_EQ(result.error, "301: Interrupted");
        EXPECT_LT(returned - *pressed, 100ms);
        // The wait comes back to the message point every slice; on a busy machine a slice can
        // run long now and then, so the typical gap is what is held to the mark.
        std::vector<Clock::duration> gaps;
        for (size_t i = 1; i < host.messagePoints.size(); ++i)
            gaps.push_back(host.messagePoints[i] - host.messagePoints[i - 1]);
        ASSERT_GE(gaps.size(), 3u);
        // Puts the median in the middle place without sorting the rest, so a few long gaps do not
        // decide the result.
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        EXPECT_LT(gaps[gaps.size() / 2], 50ms);
        EXPECT_FALSE(transport.busy());
    }
    // The slow body had begun: the window saw it start and end.
    EXPECT_EQ(host.transfers.front().first, TransferEvent::Start);
    EXPECT_EQ(host.transfers.back().first, TransferEvent::End);

    // The next request goes through as usual.
    EXPECT_TRUE(transport.send(get(server.url("/ok"))).ok);
}

// An abandon with no request running must not be remembered and cancel the next one.
TEST_F(HttpTransportTest, AbandonBetweenRequestsChangesNothing) {
    transport.abandon();
    EXPECT_TRUE(transport.send(get(server.url("/ok"))).ok);
}

TEST_F(HttpTransportTest, AnErrorFromTheMessagePointLeavesTheTransportUsable) {
    // The exception has to come out of send itself, and the transport must no longer count as busy
    // afterwards.
    host.atMessagePoint = [] { throw std::runtime_error("from a handler"); };
    EXPECT_THROW(transport.send(get(server.url("/stall"))), std::runtime_error);
    EXPECT_FALSE(transport.busy());
    // Without this the next request would throw from its first message point.
    host.atMessagePoint = nullptr;
    EXPECT_TRUE(transport.send(get(server.url("/ok"))).ok);
}

TEST_F(HttpTransportTest, ProxySendsEveryRequestThroughIt) {
    TinyproxyFixture proxy;
    transport.setProxy(proxy.host(), proxy.port());

    const HttpResult posted = transport.send(post(server.url("/ok"), "url=x&"));
    EXPECT_TRUE(posted.ok) << posted.error << "\n" << proxy.log();
    // The server's 404 comes back through the proxy with the same code and text as on a direct
    // request.
    const HttpResult fetched = transport.send(get(server.url("/missing")));
    EXPECT_EQ(fetched.error, "151: 404 Not Found");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The proxy adds its name to the Via header, so finding it there proves that the request took
    // that way. The server alone could not tell otherwise.
    for (const auto& request : requests)
        EXPECT_NE(request.header("Via").find(TinyproxyFixture::viaName), std::string::npos);
    EXPECT_EQ(requests[0].body, "url=x&");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");

    // An empty server goes back to direct requests.
    server.clearRequests();
    transport.setProxy("", 80);
    EXPECT_TRUE(transport.send(get(server.url("/ok"))).ok);
    requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasHeader("Via"));
}

// The target server is up and reachable, so an empty request list shows that the transport does
// not fall back to a direct connection.
TEST_F(HttpTransportTest, AProxyThatCannotBeReachedIsAConnectionFailure) {
    transport.setProxy("127.0.0.1", HttpTestServer::closedPort());
    const HttpResult result = transport.send(get(server.url("/ok")));
    EXPECT_TRUE(result.error.starts_with("7: ")) << result.error;
    EXPECT_TRUE(server.requests().empty());
}

struct TimeOutCase {
    const char* name;
    std::function<std::string()> address; // starts the peer, gives the address
    std::string error;                    // the start of the error
};

// A server that stops answering, or answers slower than 10 bytes a second, is given up after the
// low-speed time; one that cannot even be reached, after the connect time. Neither waits on a
// user to press Skip.
TEST_F(HttpTransportTest, TimeOutsEndAServerThatStopsAnswering) {
    TransferLimits limits;
    limits.connect = 1s;
    limits.stall = 1s;
    transport.setLimits(limits);

    SilentListener silent;
    SilentListener full(true);
    test::TestAnswer drip;
    // Twenty pieces at 400 ms take about 8 seconds, well past the 4 second bound below, so a pass
    // means the answer was cut off and did not just finish.
    drip.pieces.assign(20, "x"); // 2.5 bytes a second
    drip.pieceDelay = 400ms;
    server.answer("/drip", drip);
    const std::vector<TimeOutCase> cases = {
        {"accepts and never answers", [&] { return silent.url("/add"); }, "28: Operation too slow"},
        {"answers a byte at a time", [&] { return server.url("/drip"); }, "28: Operation too slow"},
        {"cannot be connected to", [&] { return full.url("/add"); }, "28: "},
    };
    for (const TimeOutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        const HttpResult result = transport.send(post(c.address(), "url=x&"));
        const auto took = Clock::now() - start;
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.starts_with(c.error)) << result.error;
        // The lower bound shows that the limit was waited for and the request did not fail at once
        // for another reason. It sits a little under 1 second to allow for timer slack.
        EXPECT_GE(took, 900ms);
        EXPECT_LT(took, 4s);
    }

    // Slow but steady is not too slow: 30 bytes a second for longer than the low-speed time.
    test::TestAnswer steady;
    // 25 pieces of 3 bytes, one every 100 ms, last about 2.5 seconds: longer than the stall time
    // of 1 second, at three times the 10 bytes a second that count as too slow.
    steady.pieces.assign(25, "abc");
    steady.pieceDelay = 100ms;
    server.answer("/steady", steady);
    const HttpResult slow = transport.send(get(server.url("/steady")));
    EXPECT_TRUE(slow.ok) << slow.error;

    // Past the deadline slow and steady is too slow for a download, and says which limit ended
    // it; a submission's answer has no deadline.
    limits.stall = 0s;
    limits.deadline = 1s;
    transport.setLimits(limits);
    SubmissionRequest download = get(server.url("/steady"));
    // This flag is what brings the deadline into play. The same 2.5 second answer is cut at 1
    // second with it and completes without it.
    download.download = true;
    const auto start = Clock::now();
    const HttpResult late = transport.send(download);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(late.error,
              "28: Not finished within the transfer deadline of 1 second (TransferDeadline)");
    const HttpResult answer = transport.send(get(server.url("/steady")));
    EXPECT_TRUE(answer.ok) << answer.error;
}

// The peak of the process's resident memory since the last reset, in bytes.
size_t residentPeak() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stoul(line.substr(6)) * 1024;
    return 0;
}

// Writing 5 to clear_refs makes Linux set the peak back to the present resident size.
void resetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A submission reads none of the answer: its pieces go to the host as they come and the
// transport keeps none of them, however large the answer.
TEST_F(HttpTransportTest, ALargeAnswerIsPassedOnNotKept) {
    // 256 MiB, far above the 32 MiB of growth allowed below, so keeping even a good part of the
    // answer would show.
    constexpr size_t answerSize = 256u << 20;
    RawPeer peer([&](int socket, const std::function<bool()>& stopping) {
        test::sendAll(socket, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(answerSize) +
                                  "\r\n\r\n");
        const std::string block(1 << 20, 'x');
        // Sends 256 blocks of 1 MiB from one buffer. The loop ends early when the peer is being
        // stopped or the other side has gone.
        for (size_t sent = 0; sent < answerSize && !stopping(); sent += block.size())
            if (!test::sendAll(socket, block))
                return;
    });
    size_t received = 0;
    // ScriptedHost stores the text of every event, which would itself hold the whole answer in
    // memory. This override only counts the bytes. A local class cannot use the function's own
    // variables, so the counter comes in by reference.
    class CountingHost : public ScriptedHost {
    public:
        explicit CountingHost(size_t& bytes) : bytes_(bytes) {}
        void transferEvent(TransferEvent event, std::string_view text) override {
            if (event == TransferEvent::Chunk)
                bytes_ += text.size();
        }

    private:
        size_t& bytes_;
    } counting(received);
    // The fixture's transport reports to the storing host, so this test needs one of its own.
    HttpTransport streaming(counting);

    // The reset comes before the first reading; an earlier, higher peak would otherwise hide what
    // this request uses. Between resets the peak can only rise, so the unsigned difference below
    // does not wrap.
    resetResidentPeak();
    const size_t before = residentPeak();
    const HttpResult result = streaming.send(get(peer.url("/big")));
    const size_t peak = residentPeak();

    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(received, answerSize);
    EXPECT_LT(peak - before, answerSize / 8)
        << "peak grew by " << (peak - before) / (1 << 20) << " MiB";
}

struct HeaderCase {
    const char* name;
    // Sent byte for byte by a raw peer, so it carries its own line ends and blank line.
    std::string answer; // what the server sends
    std::string error;
};

// A status line or header that no real server sends is cut or refused with a text that says
// what happened, and never copied whole into the outcome and the log.
TEST_F(HttpTransportTest, HostileHeadersAreCutOrRefused) {
    const std::string longReason(1000, 'r');
    const std::string giant(200000, 'g');
    // Each line is only about 1 KB, but 200 of them make some 200 KB, so the limit has to cover
    // the header as a whole and not just single lines.
    std::string manyLines;
    for (int i = 0; i < 200; ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    const std::string tooLarge = "56: Answer header larger than 102400 bytes";
    // A long reason that fits the header limit is cut, not refused: "404 " and 251 characters make
    // a status line of 255. The other three pass 102400 bytes and are refused, even where the
    // status was 200.
    const std::vector<HeaderCase> cases = {
        {"long status text", "HTTP/1.0 404 " + longReason + "\r\n\r\n",
         "151: 404 " + longReason.substr(0, 251)},
        {"giant status line", "HTTP/1.0 404 " + giant + "\r\n\r\n", tooLarge},
        {"giant header line", "HTTP/1.0 200 OK\r\nX-Big: " + giant + "\r\n\r\nbody", tooLarge},
        {"endless header lines", "HTTP/1.0 200 OK\r\n" + manyLines + "\r\nbody", tooLarge},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own peer, which sends the prepared answer without reading the request
        // first.
        RawPeer peer(
            [&](int socket, const std::function<bool()>&) { test::sendAll(socket, c.answer); });
        const HttpResult result = transport.send(get(peer.url("/add")));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        // The cap of 255 holds for refused answers too, not just for the one that is cut.
        EXPECT_LE(result.statusLine.size(), 255u);
    }
}

} // namespace
} // namespace torvane
