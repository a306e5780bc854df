// The rank check's engines defined under data/rank: APIs and metasearch instances asked page by
// page, each answer read as JSON or scanned as a result page.

#include "host/Host.h"
#include "net/HttpTransport.h"
#include "net/ParallelHttp.h"
#include "ranking/RankCheck.h"
#include "ranking/RankDefinition.h"
#include "ranking/ResultLinks.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace torvane {

namespace {

// Shared by finishDefined and by the engines that never began, so both give the same reason.
constexpr const char* kAbandoned = "the check was abandoned";
// The longest sleep in pause between two looks at the host's events, and so roughly how long an
// abandon can go unnoticed there.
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

// Builds the reason from the status outward: status line, meaning, settings to check, the engine's
// own words. A 429 without a status line starts as "429: the engine's rate or quota limit is
// reached; try later". Status 0 means there was no HTTP answer to describe, so the transport's
// error stands alone.
std::string answerReason(const RankDefinition& definition, const HttpResult& result,
                         const std::string& body) {
    if (result.status == 0)
        return result.error;
    std::string reason =
        result.statusLine.empty() ? std::to_string(result.status) : result.statusLine;
    // The definition's text wins over the built-in one, even when it is empty: an empty entry
    // leaves the bare status.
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

// The full name of the engine's limit setting, as the messages quote it for the user to type.
std::string limitSetting(const std::string& name) {
    return std::string(kRankDailyLimitPrefix) + name;
}

} // namespace

// Nothing returned means the request may go out; a text is the reason it may not. A limit of 0 is
// no limit, and then neither a missing ledger nor a failing one stops the check.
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
        // Called even without a limit, so those requests are counted too. With a limit of 100, an
        // answer of 99 lets the request go and 100 refuses it.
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

// Waits while keeping the host's events running, and returns false as soon as the check is
// abandoned. Events are handled at least once, even for a wait of 0.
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
        // The last sleep is cut to what remains: 120 ms is slept as about 50, 50 and 20.
        std::this_thread::sleep_for(std::min<Clock::duration>(kWaitSlice, deadline - now));
    }
}

// Prepares a job without sending anything. It may already set job.done, on a failure or when there
// is nothing to ask, so callers must look at that before asking for a page. Index, name and
// caption are set first because couldNotDefined needs them even if the definition does not load.
void RankCheck::beginDefined(DefinedJob& job, size_t index, int depth) {
    job.index = index;
    job.name = view_.definedEngineName(index);
    job.caption = job.name;
    try {
        job.definition = RankDefinition::load(baseDir_, job.name);
    } catch (const std::exception& error) {
        return couldNotDefined(job, error.what());
    }
    job.caption = job.definition.caption;
    // Nothing goes out without the key or address the engine needs.
    if (const auto missing = job.definition.missingSettings(settings_); !missing.empty())
        return couldNotDefined(job, "the setting " + missing.front() +
                                        " is empty; set it on the Options tab or with torvane "
                                        "settings " +
                                        missing.front() + " VALUE");
    // A limit that cannot be read stops the engine instead of counting as no limit, which could
    // overrun the user's quota.
    const std::string limitText = rankDailyLimitText(settings_, job.name);
    const std::optional<int> limit = rankDailyLimitCount(limitText);
    if (!limit)
        return couldNotDefined(job, "the setting " + limitSetting(job.name) + " holds '" +
                                        limitText +
                                        "', not a whole number of requests; set it with torvane "
                                        "settings " +
                                        limitSetting(job.name) + " N (0 for no limit)");
    job.limit = *limit;
    // The smaller depth wins: 100 asked of an engine whose definition allows 50 checks 50. At 0 or
    // below, or with no pages allowed, the job ends as not found without a request.
    job.depth = std::min(depth, job.definition.maxDepth);
    if (job.depth <= 0 || job.definition.maxPages <= 0)
        finishDefined(job, EngineRankResult::Kind::NotFound, 0, 0);
}

// Returns nothing in two cases: the check was abandoned, and job.done stays unset, or the request
// was refused, and couldNotDefined has set it. Callers tell them apart by that.
std::optional<SubmissionRequest> RankCheck::nextDefinedPage(DefinedJob& job) {
    const RankDefinition& definition = job.definition;
    view_.setDefinedEngineBusy(job.index, true);
    // Numbered from the results counted so far: with 10 counted and a page size of 10, it says
    // "results 11 to 20".
    view_.setDefinedEngineStatus(job.index, "Checking " + job.caption + " results " +
                                                std::to_string(job.counted + 1) + " to " +
                                                std::to_string(job.counted + definition.pageSize));
    // Events are handled before the request is counted, so an abandon at this point uses up none
    // of the daily limit.
    host_.processEvents();
    if (abandoned_)
        return std::nullopt;
    // Every page asked counts, as it goes out: an engine's quota counts requests, found or not.
    if (const auto refused = takeRequest(job.name, job.limit)) {
        couldNotDefined(job, *refused);
        return std::nullopt;
    }
    // Emptied before the request starts, since the parallel check's sink appends to this string.
    job.page.clear();
    SubmissionRequest request;
    request.method = "GET";
    request.address = definition.pageAddress(phrase_, job.pageIndex, settings_);
    request.headers = definition.pageHeaders(settings_);
    request.http11 = true;
    request.maxRedirects = 5;
    return request;
}

// Takes in one page's answer and either ends the job or leaves job.done unset, which tells the
// caller to ask for the next page.
void RankCheck::definedAnswer(DefinedJob& job, const HttpResult& result) {
    using Kind = EngineRankResult::Kind;
    const RankDefinition& definition = job.definition;
    if (!result.ok)
        return couldNotDefined(job, answerReason(definition, result, job.page));
    std::vector<std::string> links;
    try {
        // An exception from either reader ends this engine as not checked, with its message as the
        // reason; the other engines go on.
        links = definition.json()
                    ? jsonResultLinks(job.page, definition.resultsPointer, definition.linkField)
                    : scannedResultLinks(job.page, definition.marker, definition.terminator);
    } catch (const std::exception& error) {
        return couldNotDefined(job, error.what());
    }
    // The links are all that is needed from here on, so the body's memory is not held while the
    // engine waits for its next page.
    job.page = std::string();
    for (const std::string& link : links) {
        // The count runs on across pages, so the third link of page two, after 10 on page one, is
        // position 13. At a depth of 25 the 26th link breaks the loop with the count at 26, which
        // is why the depth reported below is capped.
        if (++job.counted > job.depth)
            break;
        if (linkIsSite(link, site_))
            return finishDefined(job, Kind::Found, job.counted, job.depth);
    }
    ++job.pageIndex;
    // An empty page: the engine has nothing more.
    if (links.empty() || job.counted >= job.depth || job.pageIndex >= definition.maxPages)
        finishDefined(job, Kind::NotFound, 0, std::min(job.counted, job.depth));
}

// Ends the job and updates the view, but does not record the result: the calling loop does that,
// so that parallel checks can keep the engines' order.
void RankCheck::couldNotDefined(DefinedJob& job, const std::string& reason) {
    view_.setDefinedEngineBusy(job.index, false);
    view_.setDefinedEngineStatus(job.index, job.caption + ": could not check - " + reason);
    view_.setDefinedEngineResult(job.index, EngineRankResult::Kind::CouldNotCheck, 0);
    job.done = EngineRankResult{job.name, EngineRankResult::Kind::CouldNotCheck, 0, 0, reason};
}

// Ends a job as found, not found or not checked; failures go through couldNotDefined. Like there,
// setting job.done is what stops further pages, and recording is left to the caller.
void RankCheck::finishDefined(DefinedJob& job, EngineRankResult::Kind kind, int position,
                              int depth) {
    using Kind = EngineRankResult::Kind;
    view_.setDefinedEngineBusy(job.index, false);
    if (kind == Kind::Found)
        view_.setDefinedEngineStatus(job.index, "Checked " + job.caption);
    else if (kind == Kind::NotFound)
        view_.setDefinedEngineStatus(job.index, "Checked " + job.caption + ": not in the first " +
                                                    std::to_string(depth));
    else
        view_.setDefinedEngineStatus(job.index, job.caption + ": check abandoned");
    view_.setDefinedEngineResult(job.index, kind, position);
    job.done = EngineRankResult{job.name, kind, position, depth,
                                kind == Kind::NotChecked ? kAbandoned : ""};
}

// Checks one engine from start to finish, a page at a time. Whatever the outcome, one result is
// recorded; Abandoned is returned only when the job had none of its own.
RankCheck::Next RankCheck::checkDefined(size_t index, int depth) {
    DefinedJob job;
    beginDefined(job, index, depth);
    rawPieces_ = true;
    // Puts the flag back however the function is left, by return or by exception, so later
    // requests do not run with it set.
    struct Restore {
        bool& raw;
        ~Restore() { raw = false; }
    } restore{rawPieces_};
    while (!job.done) {
        // The delay lies between pages, so the first is asked at once.
        if (job.pageIndex > 0 && job.definition.pageDelayMs > 0 &&
            !pause(job.definition.pageDelayMs))
            break;
        const std::optional<SubmissionRequest> request = nextDefinedPage(job);
        if (!request)
            break;
        // Reset before each send: page_ was moved from after the previous answer, and its content
        // cannot be relied on.
        page_.clear();
        firstPiece_ = true;
        const HttpResult result = http_.send(*request);
        // An answer cut short by an abandon is not read, since a partial page could pass for one
        // without the site.
        if (abandoned_)
            break;
        job.page = std::move(page_);
        definedAnswer(job, result);
    }
    if (job.done) {
        recordDefined(*job.done);
        return Next::NextEngine;
    }
    finishDefined(job, EngineRankResult::Kind::NotChecked, 0, 0);
    recordDefined(*job.done);
    return Next::Abandoned;
}

// Runs the selected engines side by side on one thread. Each round begins engines, sends the pages
// that are due, records finished results, waits, then reads the answers that came in. parallel_
// must be set and atOnce at least 1, or no engine would begin.
RankCheck::Next RankCheck::checkDefinedAtOnce(int depth, size_t atOnce) {
    using Clock = std::chrono::steady_clock;
    // One engine's place in the check. The ticket means something only while inFlight is set;
    // readyAt is the earliest time for the next page.
    struct Slot {
        DefinedJob job;
        bool begun = false;
        bool inFlight = false;
        ParallelHttp::Ticket ticket = 0;
        Clock::time_point readyAt{};
    };
    // Every slot is made before any request starts: the answers' sinks hold on to their pages.
    std::vector<Slot> slots;
    for (size_t i = 0; i < view_.definedEngineCount(); ++i)
        if (view_.definedEngineSelected(i)) {
            slots.emplace_back();
            // The engine's number in the view is kept, since it differs from the slot's: with
            // engines 0 and 2 selected, slot 1 is engine 2.
            slots.back().job.index = i;
        }
    ParallelHttp& parallel = *parallel_;
    // However this ends, no request is left in flight to write into a page that is gone.
    struct GiveUp {
        // Declared after `slots`, so it is destroyed first, while the pages the sinks write to
        // still exist. Exceptions from take are swallowed because one leaving a destructor during
        // unwinding would end the program.
        ParallelHttp& parallel;
        std::vector<Slot>& slots;
        ~GiveUp() {
            parallel.abandonAll();
            for (Slot& slot : slots)
                if (slot.inFlight) {
                    slot.inFlight = false;
                    try {
                        parallel.take(slot.ticket);
                    } catch (...) {
                    }
                }
        }
    } giveUp{parallel, slots};

    size_t begun = 0;
    size_t recorded = 0;
    // Counts engines, not requests: one waiting out its page delay still holds its place.
    const auto underWay = [&] {
        return static_cast<size_t>(std::count_if(
            slots.begin(), slots.end(), [](const Slot& s) { return s.begun && !s.job.done; }));
    };
    while (!abandoned_) {
        // Engines begin in their order while fewer than the limit are under way.
        while (begun < slots.size() && underWay() < atOnce) {
            // An engine that ends at once, say for a missing key, is no longer under way, so the
            // loop goes straight on to the next.
            Slot& slot = slots[begun++];
            slot.begun = true;
            beginDefined(slot.job, slot.job.index, depth);
            slot.readyAt = Clock::now();
        }
        // Each engine that awaits no answer asks its next page once its delay is over.
        for (size_t k = 0; k < begun && !abandoned_; ++k) {
            Slot& slot = slots[k];
            if (slot.job.done || slot.inFlight || Clock::now() < slot.readyAt)
                continue;
            const std::optional<SubmissionRequest> request = nextDefinedPage(slot.job);
            if (!request)
                continue;
            // The sink keeps a reference to this slot's page, so `slots` must not grow or shrink
            // from here on.
            slot.ticket = parallel.start(
                *request, [&page = slot.job.page](std::string_view piece) { page.append(piece); },
                kPageLimit);
            slot.inFlight = true;
        }
        // Results are told in the engines' order, as a check of one engine at a time tells them.
        while (recorded < slots.size() && slots[recorded].job.done)
            recordDefined(*slots[recorded++].job.done);
        // Also true in the first round when no engine is selected, which ends the check with
        // nothing recorded.
        if (recorded == slots.size())
            return Next::NextEngine;
        if (abandoned_)
            break;

        // The earliest time at which an idle engine may ask again. It stays empty when all begun
        // engines are finished or in flight; with none in flight either, the round ends without
        // waiting and the next engine begins.
        std::optional<Clock::time_point> nextReady;
        bool inFlight = false;
        for (size_t k = 0; k < begun; ++k) {
            const Slot& slot = slots[k];
            inFlight = inFlight || slot.inFlight;
            if (!slot.job.done && !slot.inFlight && (!nextReady || slot.readyAt < *nextReady))
                nextReady = slot.readyAt;
        }
        // Ends the wait for answers early, so a slow engine does not hold up another whose delay
        // is over. Without answers to wait for, pause is used, with the time rounded up so that it
        // does not end just before readyAt.
        const auto stop = [&] { return abandoned_ || (nextReady && Clock::now() >= *nextReady); };
        if (inFlight)
            parallel.waitForAny(stop);
        else if (nextReady && !pause(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                                          *nextReady - Clock::now())
                                                          .count())))
            break;
        for (size_t k = 0; k < begun && !abandoned_; ++k) {
            Slot& slot = slots[k];
            if (!slot.inFlight || !parallel.finished(slot.ticket))
                continue;
            // Cleared before take, so if that throws, GiveUp does not take the same ticket again.
            slot.inFlight = false;
            const HttpResult result = parallel.take(slot.ticket);
            definedAnswer(slot.job, result);
            // Measured from the handled answer, not from the request, as in checkDefined.
            slot.readyAt =
                Clock::now() + std::chrono::milliseconds(slot.job.definition.pageDelayMs);
        }
    }
    // Abandoned: every request in flight is given up at once, and every engine not finished is
    // not checked, told in order as before.
    parallel.abandonAll();
    for (Slot& slot : slots) {
        if (slot.job.done)
            continue;
        // A begun engine may be shown as busy, which finishDefined clears. One that never began
        // has no name in its job yet, so that is taken from the view.
        if (slot.begun)
            finishDefined(slot.job, EngineRankResult::Kind::NotChecked, 0, 0);
        else
            slot.job.done = EngineRankResult{view_.definedEngineName(slot.job.index),
                                             EngineRankResult::Kind::NotChecked, 0, 0, kAbandoned};
    }
    // By now each slot has a result, so reading job.done is valid.
    while (recorded < slots.size())
        recordDefined(*slots[recorded++].job.done);
    return Next::Abandoned;
}

// The result is kept whether or not a sink listens, and it is stored before the sink is told.
void RankCheck::recordDefined(const EngineRankResult& result) {
    results_.push_back(result);
    if (sink_)
        sink_->engineFinished(site_, phrase_, results_.back());
}

} // namespace torvane
