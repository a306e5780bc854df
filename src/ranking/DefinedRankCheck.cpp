// The rank check's engines defined under data/rank: APIs and metasearch instances asked page by
// page, each answer read as JSON or scanned as a result page.

#include "host/Host.h"
#include "net/HttpTransport.h"
#include "ranking/RankCheck.h"
#include "ranking/RankDefinition.h"
#include "ranking/ResultLinks.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace torvane {

namespace {

constexpr const char* kAbandoned = "the check was abandoned";
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

// What an answer of that status says, when the definition says nothing of its own.
std::string statusMeaning(int status) {
    switch (status) {
    case 401:
        return "the key was refused";
    case 403:
        return "the engine refuses to answer";
    case 422:
        return "the engine refused the request's parameters";
    case 429:
        return "the engine's rate or quota limit is reached; try later";
    default:
        return {};
    }
}

std::string answerReason(const RankDefinition& definition, const HttpResult& result,
                         const std::string& body) {
    if (result.status == 0)
        return result.error;
    std::string reason =
        result.statusLine.empty() ? std::to_string(result.status) : result.statusLine;
    const auto own = definition.statusTexts.find(result.status);
    const std::string meaning =
        own != definition.statusTexts.end() ? own->second : statusMeaning(result.status);
    if (!meaning.empty())
        reason += ": " + meaning;
    if (result.status == 401 || result.status == 403) {
        const std::vector<std::string> named = definition.settingsNamed();
        if (!named.empty()) {
            reason += " (check the setting";
            for (size_t i = 0; i < named.size(); ++i)
                reason += (i ? ", " : " ") + named[i];
            reason += ")";
        }
    }
    if (!definition.errorPointer.empty())
        if (const auto text = jsonText(body, definition.errorPointer); text && !text->empty())
            reason += "; the engine says: " + *text;
    return reason;
}

std::string limitSetting(const std::string& name) {
    return std::string(kRankDailyLimitPrefix) + name;
}

} // namespace

std::optional<std::string> RankCheck::takeRequest(const std::string& name, int limit) {
    const std::string setting = limitSetting(name);
    const std::string limitText =
        "the daily limit of " + std::to_string(limit) + " requests (" + setting + ")";
    if (!ledger_) {
        if (limit > 0)
            return limitText + " cannot be kept: there is no request count; nothing was sent";
        return std::nullopt;
    }
    try {
        const int sent = ledger_->takeRequest(name, limit);
        if (limit > 0 && sent >= limit)
            return limitText + " is reached: " + std::to_string(sent) +
                   " sent today (UTC); raise it with torvane settings " + setting +
                   " N, or check again tomorrow";
    } catch (const std::exception& error) {
        // Without the count, a quota could be overrun: an engine with a limit is not asked. One
        // without goes on uncounted; the ledger's owner says why once the check is over.
        if (limit > 0)
            return limitText + " cannot be kept, so nothing was sent: " + error.what();
    }
    return std::nullopt;
}

bool RankCheck::pause(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        host_.processEvents();
        if (abandoned_)
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(kWaitSlice, deadline - now));
    }
}

RankCheck::Next RankCheck::checkDefined(size_t index, int depth, const std::string& site) {
    const std::string name = view_.definedEngineName(index);
    using Kind = EngineRankResult::Kind;
    const auto couldNot = [&](const std::string& caption, const std::string& reason) {
        view_.setDefinedEngineBusy(index, false);
        view_.setDefinedEngineStatus(index, caption + ": could not check - " + reason);
        view_.setDefinedEngineResult(index, Kind::CouldNotCheck, 0);
        finishedDefined(index, name, Kind::CouldNotCheck, 0, 0, reason);
        return Next::NextEngine;
    };

    RankDefinition definition;
    try {
        definition = RankDefinition::load(baseDir_, name);
    } catch (const std::exception& error) {
        return couldNot(name, error.what());
    }
    const std::string& caption = definition.caption;
    // Nothing goes out without the key or address the engine needs.
    if (const auto missing = definition.missingSettings(settings_); !missing.empty()) {
        std::string reason = "the setting " + missing.front() +
                             " is empty; set it on the Options tab or with torvane settings " +
                             missing.front() + " VALUE";
        return couldNot(caption, reason);
    }

    const std::string limitText = rankDailyLimitText(settings_, name);
    const std::optional<int> limit = rankDailyLimitCount(limitText);
    if (!limit)
        return couldNot(caption, "the setting " + limitSetting(name) + " holds '" + limitText +
                                     "', not a whole number of requests; set it with torvane "
                                     "settings " +
                                     limitSetting(name) + " N (0 for no limit)");

    depth = std::min(depth, definition.maxDepth);
    int counted = 0; // results returned by the pages asked so far
    rawPieces_ = true;
    struct Restore {
        bool& raw;
        ~Restore() { raw = false; }
    } restore{rawPieces_};
    for (int pageIndex = 0; counted < depth && pageIndex < definition.maxPages; ++pageIndex) {
        if (pageIndex > 0 && definition.pageDelayMs > 0 && !pause(definition.pageDelayMs))
            break;
        view_.setDefinedEngineBusy(index, true);
        view_.setDefinedEngineStatus(index, "Checking " + caption + " results " +
                                                std::to_string(counted + 1) + " to " +
                                                std::to_string(counted + definition.pageSize));
        host_.processEvents();
        if (abandoned_)
            break;

        // Every page asked counts, as it goes out: an engine's quota counts requests, found or
        // not.
        if (const auto refused = takeRequest(name, *limit))
            return couldNot(caption, *refused);

        page_.clear();
        firstPiece_ = true;
        SubmissionRequest request;
        request.method = "GET";
        request.address = definition.pageAddress(phrase_, pageIndex, settings_);
        request.headers = definition.pageHeaders(settings_);
        request.http11 = true;
        request.maxRedirects = 5;
        const HttpResult result = http_.send(request);
        if (abandoned_)
            break;
        if (!result.ok)
            return couldNot(caption, answerReason(definition, result, page_));

        std::vector<std::string> links;
        try {
            links = definition.json()
                        ? jsonResultLinks(page_, definition.resultsPointer, definition.linkField)
                        : scannedResultLinks(page_, definition.marker, definition.terminator);
        } catch (const std::exception& error) {
            return couldNot(caption, error.what());
        }
        // An empty page: the engine has nothing more.
        if (links.empty())
            break;
        for (const std::string& link : links) {
            if (++counted > depth)
                break;
            if (linkIsSite(link, site)) {
                view_.setDefinedEngineBusy(index, false);
                view_.setDefinedEngineStatus(index, "Checked " + caption);
                view_.setDefinedEngineResult(index, Kind::Found, counted);
                finishedDefined(index, name, Kind::Found, counted, depth);
                return Next::NextEngine;
            }
        }
    }
    view_.setDefinedEngineBusy(index, false);
    if (abandoned_) {
        view_.setDefinedEngineStatus(index, caption + ": check abandoned");
        view_.setDefinedEngineResult(index, Kind::NotChecked, 0);
        finishedDefined(index, name, Kind::NotChecked, 0, 0, kAbandoned);
        return Next::Abandoned;
    }
    counted = std::min(counted, depth);
    view_.setDefinedEngineStatus(index, "Checked " + caption + ": not in the first " +
                                            std::to_string(counted));
    view_.setDefinedEngineResult(index, Kind::NotFound, 0);
    finishedDefined(index, name, Kind::NotFound, 0, counted);
    return Next::NextEngine;
}

void RankCheck::finishedDefined(size_t index, const std::string& name, EngineRankResult::Kind kind,
                                int position, int depth, std::string reason) {
    (void)index;
    results_.push_back(EngineRankResult{name, kind, position, depth, std::move(reason)});
    if (sink_)
        sink_->engineFinished(site_, phrase_, results_.back());
}

} // namespace torvane
