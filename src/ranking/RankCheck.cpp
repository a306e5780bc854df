#include "ranking/RankCheck.h"

#include "host/Host.h"
#include "net/HttpTransport.h"
#include "net/ParallelHttp.h"
#include "ranking/FindSitePosition.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>

namespace torvane {

namespace {

// Yahoo answers a search it hands over to Alta Vista with one of these redirects.
bool isYahooRedirect(const std::string& error) {
    return error == "151: 302 Found" || error == "151: 302 Moved Temporarily" ||
           error == "151: 302 Document Found";
}

std::string interrupted() {
    return std::to_string(httperror::interrupted) + ": Interrupted";
}

constexpr const char* kEndedEarlier = "the check ended before this engine";
constexpr const char* kAbandoned = "the check was abandoned";

} // namespace

RankCheck::RankCheck(std::filesystem::path baseDir, Host& host, RankView& view, HttpTransport& http)
    : baseDir_(std::move(baseDir)), host_(host), view_(view), http_(http) {}

RankCheck::~RankCheck() = default;

int RankCheck::depthFrom(std::string_view text) {
    // A whole decimal number: a sign, then digits and nothing else.
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kDefaultDepth;
    // A number too long for an int is still a whole number: past the deepest depth, or below
    // any depth that fetches a page.
    int depth = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), depth).ec != std::errc())
        return negative ? std::numeric_limits<int>::min() : kMaxDepth;
    return negative ? -depth : std::min(depth, kMaxDepth);
}

void RankCheck::abandon() {
    if (!running_)
        return;
    abandoned_ = true;
    http_.abandon();
    if (parallel_)
        parallel_->abandonAll();
}

RankCheck::Ending RankCheck::run() {
    if (running_)
        throw std::logic_error("RankCheck::run called while a check is under way");
    running_ = true;
    abandoned_ = false;
    results_.clear();
    http_.setBodySink([this](std::string_view piece) { receive(piece); });
    http_.setBodyLimit(kPageLimit);
    // However the check ends, the transport stops feeding a buffer that may not outlive it, and
    // the last page's memory goes back.
    struct Finish {
        RankCheck& check;
        ~Finish() {
            check.http_.setBodySink({});
            check.page_ = std::string();
            check.running_ = false;
        }
    } finish{*this};

    std::optional<RankEngineId> current;
    try {
        const int depth = depthFrom(view_.depthText());
        const std::string site = view_.siteText();
        site_ = site;
        std::string keywords = view_.keywordsText();
        // The box holds "+" for each space after a check, and the eight engines' servers read
        // "+" as a space: so does the phrase the defined engines are sent and the history keeps,
        // so that a second check of the same box asks and stores the same phrase.
        phrase_ = keywords;
        std::replace(phrase_.begin(), phrase_.end(), '+', ' ');
        std::replace(keywords.begin(), keywords.end(), ' ', '+');
        view_.setKeywordsText(keywords);
        const SearchHosts hosts = SearchHosts::load(baseDir_, SearchHosts::kRankingSection);

        for (size_t i = 0; i < kRankEngineCount + view_.definedEngineCount(); ++i) {
            if (i >= kRankEngineCount) {
                if (abandoned_) {
                    notReached(i, kAbandoned);
                    return Ending::Abandoned;
                }
                // With several requests allowed at once, the defined engines are asked side
                // by side, each one's pages still one after another.
                if (const auto atOnce = static_cast<size_t>(parallelRequests(settings_));
                    parallel_ && atOnce > 1) {
                    if (checkDefinedAtOnce(depth, atOnce) == Next::Abandoned)
                        return Ending::Abandoned;
                    break;
                }
                if (view_.definedEngineSelected(i - kRankEngineCount) &&
                    checkDefined(i - kRankEngineCount, depth) == Next::Abandoned) {
                    notReached(i + 1, kAbandoned);
                    return Ending::Abandoned;
                }
                continue;
            }
            if (abandoned_) {
                notReached(i, kAbandoned);
                return Ending::Abandoned;
            }
            const auto engine = static_cast<RankEngineId>(i);
            if (!view_.engineSelected(engine))
                continue;
            current = engine;
            switch (checkEngine(engine, depth, site, hosts)) {
            case Next::NextEngine:
                break;
            case Next::EndCheck:
                notReached(i + 1, kEndedEarlier);
                return Ending::Failed;
            case Next::Abandoned:
                notReached(i + 1, kAbandoned);
                return Ending::Abandoned;
            }
            current.reset();
        }
        return abandoned_ ? Ending::Abandoned : Ending::Completed;
    } catch (const std::exception& error) {
        // Nothing the check expects: it ends here, and the error is shown as it is.
        try {
            if (current) {
                view_.setEngineBusy(*current, false);
                finished(*current, EngineRankResult::Kind::CouldNotCheck, 0, 0, error.what());
                notReached(static_cast<size_t>(*current) + 1, kEndedEarlier);
            }
        } catch (...) {
        }
        host_.showError(error.what());
        return Ending::Failed;
    }
}

RankCheck::Next RankCheck::checkEngine(RankEngineId engine, int depth, const std::string& site,
                                       const SearchHosts& hosts) {
    const RankScanInfo& scan = rankScanInfo(engine);
    const int pageSize = rankEngineInfo(engine).pageSize;
    const auto scanPage = [&] {
        return FindSitePosition(page_, scan.marker, scan.terminator, site);
    };

    int position = 0;
    int n = 0;
    if (scan.ownFirstPage) {
        // Its first page has a query of its own and is asked at any depth. Whatever goes wrong
        // with it ends the check, quietly.
        std::optional<std::string> error;
        try {
            error = fetch(engine, 0, true, hosts);
            if (!error)
                position = scanPage();
        } catch (const std::exception& failure) {
            error = failure.what();
        } catch (...) {
            error = "";
        }
        if (error) {
            if (abandoned_)
                finished(engine, EngineRankResult::Kind::NotChecked, 0, 0, kAbandoned);
            else
                view_.requestFailed(engine, *error);
            view_.setEngineBusy(engine, false);
            view_.setEngineStatus(engine, kTryLater);
            if (abandoned_)
                return Next::Abandoned;
            finished(engine, EngineRankResult::Kind::CouldNotCheck, 0, 0, *error);
            return Next::EndCheck;
        }
        n = pageSize;
    }
    // The page's first result is n, and the results before it are the offset added to an
    // ordinal found on the page.
    while (position == 0 && n < depth) {
        if (const auto error = fetch(engine, n, false, hosts))
            return failed(engine, *error);
        if (const int found = scanPage(); found > 0)
            position = found + n;
        else
            n += pageSize;
    }

    view_.setEngineStatus(engine, std::string(scan.finalCaption));
    view_.setEnginePosition(engine, std::min(position, RankEngine::kMaxPosition));
    view_.setEngineBusy(engine, false);
    // Not found: the results looked through are those of every page asked, which may pass the
    // depth (a last page of 50) or stand in for it (a first page asked at any depth).
    if (position > 0)
        finished(engine, EngineRankResult::Kind::Found, position, std::max(depth, n + pageSize));
    else
        finished(engine, EngineRankResult::Kind::NotFound, 0, n);
    return Next::NextEngine;
}

std::optional<std::string> RankCheck::fetch(RankEngineId engine, int n, bool firstPage,
                                            const SearchHosts& hosts) {
    const RankScanInfo& scan = rankScanInfo(engine);
    view_.setEngineBusy(engine, true);
    view_.setEngineStatus(engine, std::string(firstPage ? scan.statusPrefix : scan.laterPrefix) +
                                      std::to_string(n + 1) + " to " +
                                      std::to_string(n + rankEngineInfo(engine).pageSize));
    // The caption and the lamp repaint, and whatever the user did meanwhile runs, before the
    // request holds the check.
    host_.processEvents();
    if (abandoned_)
        return interrupted();

    page_.clear();
    firstPiece_ = true;
    SubmissionRequest request;
    request.method = "GET";
    request.address = rankQueryAddress(hosts, engine, n, firstPage, view_.keywordsText());
    const HttpResult result = http_.send(request);
    if (abandoned_)
        return interrupted();
    if (!result.ok)
        return result.error;
    return std::nullopt;
}

RankCheck::Next RankCheck::failed(RankEngineId engine, const std::string& error) {
    view_.setEngineBusy(engine, false);
    if (abandoned_) {
        view_.setEngineStatus(engine, kTryLater);
        finished(engine, EngineRankResult::Kind::NotChecked, 0, 0, kAbandoned);
        return Next::Abandoned;
    }
    view_.requestFailed(engine, error);
    // Yahoo's redirect shows as no match, but nothing was looked through: it is no ranking.
    finished(engine, EngineRankResult::Kind::CouldNotCheck, 0, 0, error);
    if (engine == RankEngineId::Yahoo && isYahooRedirect(error)) {
        view_.setEngineStatus(engine, kSeeAltaVista);
        view_.setEnginePosition(engine, 0);
        return Next::NextEngine;
    }
    view_.setEngineStatus(engine, kTryLater);
    if (engine == RankEngineId::InfoSeek)
        host_.showMessage("Error   : " + error);
    return Next::EndCheck;
}

void RankCheck::finished(RankEngineId engine, EngineRankResult::Kind kind, int position, int depth,
                         std::string reason) {
    results_.push_back(EngineRankResult{std::string(rankEngineInfo(engine).name), kind, position,
                                        depth, std::move(reason)});
    if (sink_)
        sink_->engineFinished(site_, phrase_, results_.back());
}

void RankCheck::notReached(size_t from, const std::string& reason) {
    for (size_t i = from; i < kRankEngineCount; ++i) {
        const auto engine = static_cast<RankEngineId>(i);
        if (view_.engineSelected(engine))
            finished(engine, EngineRankResult::Kind::NotChecked, 0, 0, reason);
    }
    for (size_t i = from < kRankEngineCount ? 0 : from - kRankEngineCount;
         i < view_.definedEngineCount(); ++i)
        if (view_.definedEngineSelected(i))
            recordDefined(EngineRankResult{view_.definedEngineName(i),
                                           EngineRankResult::Kind::NotChecked, 0, 0, reason});
}

void RankCheck::receive(std::string_view piece) {
    // Each received piece is one line of the buffer: a line break stands where two pieces met.
    if (!firstPiece_ && !rawPieces_)
        page_.append("\r\n");
    page_.append(piece);
    firstPiece_ = false;
}

} // namespace torvane
