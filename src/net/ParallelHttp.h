#pragma once

#include "net/HttpTransport.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace torvane {

class Host;

// Several requests at once on one libcurl multi handle, so that they share its connections and
// name cache, on the caller's thread. Each request is sent exactly as HttpTransport sends it,
// and gives the same HttpResult; the answers are not passed to Host::transferEvent, where
// several at once would interleave. While it waits it lets the host's message point run, where
// abandon() ends requests at once.
class ParallelHttp {
public:
    using Ticket = std::size_t;

    explicit ParallelHttp(Host& host);
    ~ParallelHttp();
    ParallelHttp(const ParallelHttp&) = delete;
    ParallelHttp& operator=(const ParallelHttp&) = delete;

    // As HttpTransport::setProxy; for the requests started after it.
    void setProxy(std::string server, int port);

    // Starts the request. One that cannot be sent (its method, its address) is finished at once
    // with its failure.
    Ticket start(const SubmissionRequest& request);
    // The same, with the answer's body passed on in pieces to `sink` as it arrives (as
    // HttpTransport::setBodySink does) and cut at `bodyLimit` bytes ("63: Answer larger than N
    // bytes"): for a caller that reads several answers at once.
    Ticket start(const SubmissionRequest& request, HttpTransport::BodySink sink,
                 std::size_t bodyLimit);

    // Drives the requests until one more has finished since the last call, or until `stop`
    // says so (asked before and after each message point), or none is in flight.
    void waitForAny(const std::function<bool()>& stop);

    bool finished(Ticket ticket) const;
    // The result of a finished request; its ticket is then no longer known.
    HttpResult take(Ticket ticket);

    // Ends a request in flight: its result is "301: Interrupted". Nothing for one finished.
    void abandon(Ticket ticket);
    void abandonAll();

    std::size_t inFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace torvane
