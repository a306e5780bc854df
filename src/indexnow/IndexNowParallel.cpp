// The POSTs of a flush several at a time (ParallelRequests above 1): the flush is planned as the
// steps the one-at-a-time run would take, the POSTs go out in that order with up to the limit
// under way on one ParallelHttp, and each step is shown once every step before it is, so the
// view hears what it would hear of the one-at-a-time run with the same answers.

#include "host/Host.h"
#include "indexnow/IndexNowRequest.h"
#include "indexnow/SubmitterImpl.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace torvane {

namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(20);

} // namespace

void IndexNowSubmitter::Impl::runSteps(const IndexNowJob& job, std::vector<Step>& steps,
                                       std::size_t limit) {
    // A cancel leaves POSTs under way: each is abandoned, and its answer forgotten.
    struct Leave {
        ParallelHttp& parallel;
        std::vector<Step>& steps;
        ~Leave() {
            for (Step& step : steps) {
                if (step.state != Step::State::Sending)
                    continue;
                parallel.abandon(step.ticket);
                try {
                    parallel.take(step.ticket);
                } catch (...) {
                }
            }
        }
    } leave{parallel_, steps};

    std::size_t head = 0;
    std::size_t next = 0;
    for (;;) {
        std::size_t active = 0;
        std::optional<Clock::time_point> resume;
        for (std::size_t at = head; at < next; ++at) {
            advance(steps, at, job);
            const Step& step = steps[at];
            if (step.state == Step::State::Sending || step.state == Step::State::Resting)
                ++active;
            if (step.state == Step::State::Resting)
                resume = std::min(resume.value_or(step.resume), step.resume);
        }
        while (!cancelled_ && active < limit && next < steps.size()) {
            Step& step = steps[next++];
            if (step.kind != Step::Kind::Post)
                continue;
            if (step.text.empty())
                step.text = refusedBefore(*step.engine, step.target.host);
            if (!step.text.empty()) {
                step.state = Step::State::Done;
                continue;
            }
            begin(step, job);
            ++active;
        }
        while (!cancelled_ && head < next &&
               (steps[head].kind != Step::Kind::Post || steps[head].state == Step::State::Done))
            show(steps[head++]);
        if (cancelled_ || head == steps.size())
            return;

        // A POST refused before it went out (its endpoint's address) is answered already.
        if (std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(head),
                        steps.begin() + static_cast<std::ptrdiff_t>(next), [&](const Step& step) {
                            return step.state == Step::State::Sending &&
                                   parallel_.finished(step.ticket);
                        }))
            continue;
        const auto due = [&] { return resume && Clock::now() >= *resume; };
        if (parallel_.inFlight() > 0) {
            parallel_.waitForAny([&] { return cancelled_ || due(); });
        } else if (resume) {
            host_.processEvents();
            const auto now = Clock::now();
            if (!cancelled_ && now < *resume)
                std::this_thread::sleep_for(std::min<Clock::duration>(kWaitSlice, *resume - now));
        }
    }
}

void IndexNowSubmitter::Impl::begin(Step& step, const IndexNowJob& job) {
    step.answering = step.engine;
    step.request = indexNowPost(step.engine->endpoint, step.engine->engineAddress, step.target,
                                job.keys.key, step.urls);
    view_.status(sendingStatus(*step.engine, step.target, step.urls.size()));
    step.ticket = parallel_.start(step.request);
    step.state = Step::State::Sending;
}

// Moves a POST on when its wait after a 429 is over or its answer has come: another try, the
// fallback, or done.
void IndexNowSubmitter::Impl::advance(std::vector<Step>& steps, std::size_t at,
                                      const IndexNowJob& job) {
    Step& step = steps[at];
    if (step.kind != Step::Kind::Post || cancelled_)
        return;
    if (step.state == Step::State::Resting && Clock::now() >= step.resume) {
        view_.status(sendingStatus(*step.answering, step.target, step.urls.size()));
        step.ticket = parallel_.start(step.request);
        step.state = Step::State::Sending;
    }
    if (step.state != Step::State::Sending || !parallel_.finished(step.ticket))
        return;
    HttpResult result = parallel_.take(step.ticket);
    if (result.status == 429 && step.retry <= kMaxRetries) {
        const auto delay = retryAfterWait(result.retryAfter, host_.now());
        step.notices.push_back(retryNotice(*step.answering, delay, step.retry++));
        view_.status("Waiting to try " + step.answering->name + " again");
        step.resume = Clock::now() + delay;
        step.state = Step::State::Resting;
        return;
    }
    if (step.answering == step.engine && fallsBack(job, *step.engine, result)) {
        step.notices.push_back(
            fallbackNotice(*step.engine, step.target, step.urls.size(), result, *job.fallback));
        step.answering = &*job.fallback;
        step.request.address = job.fallback->endpoint;
        step.request.engineAddress = job.fallback->engineAddress;
        step.retry = 1;
        view_.status(sendingStatus(*step.answering, step.target, step.urls.size()));
        step.ticket = parallel_.start(step.request);
        return;
    }
    step.result = std::move(result);
    step.request = {};
    step.state = Step::State::Done;
    noteRefusal(*step.engine, step.target, step.result);
    const std::string refused = refusedBefore(*step.engine, step.target.host);
    if (refused.empty() || step.result.status != 403)
        return;
    // One at a time, the POSTs of that engine and site after this one would not have been sent.
    // One the engine took meanwhile (its key file mended during the run) stays as it was: it
    // went out and was received.
    for (std::size_t later = at + 1; later < steps.size(); ++later) {
        Step& other = steps[later];
        if (other.kind != Step::Kind::Post || other.state == Step::State::Planned ||
            !other.text.empty() || other.engine->name != step.engine->name ||
            other.target.host != step.target.host ||
            (other.state == Step::State::Done && other.result.ok))
            continue;
        if (other.state == Step::State::Sending) {
            parallel_.abandon(other.ticket); // nothing for one answered already
            HttpResult answer = parallel_.take(other.ticket);
            if (answer.ok) {
                other.result = std::move(answer);
                other.request = {};
                other.state = Step::State::Done;
                continue;
            }
        }
        other.text = refused;
        other.notices.clear();
        other.request = {};
        other.state = Step::State::Done;
    }
}

void IndexNowSubmitter::Impl::show(Step& step) {
    switch (step.kind) {
    case Step::Kind::Notice:
        view_.notice(step.text);
        return;
    case Step::Kind::Detail:
        view_.detail(step.text);
        return;
    case Step::Kind::Progress:
        view_.progress(done_, step.planned);
        return;
    case Step::Kind::Post:
        break;
    }
    for (const std::string& notice : step.notices)
        view_.notice(notice);
    if (!step.text.empty())
        recordRefused(*step.engine, step.target, step.urls.size(), step.text, step.planned);
    else
        recordAnswer(*step.answering, step.target, step.urls.size(), step.result, step.planned);
    step.result = {};
}

} // namespace torvane
