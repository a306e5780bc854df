#pragma once

#include <string_view>

namespace torvane {

// Counts the requests the rank check sends each defined engine per day (UTC), so that an engine's
// daily limit holds across checks, programs and restarts. The rank history keeps the counts; the
// check reaches it only through this.
class RankRequestLedger {
public:
    virtual ~RankRequestLedger() = default;

    // Counts one request to the engine today, unless `limit` requests (0: no limit) are counted
    // already; either way gives the count before. The reading and the counting are one step, so
    // two programs checking at once cannot both take the last request. Throws
    // std::runtime_error, saying why, when the count cannot be read or written.
    virtual int takeRequest(std::string_view engine, int limit) = 0;
};

} // namespace torvane
