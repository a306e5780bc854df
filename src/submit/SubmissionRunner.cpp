// The submission run, one request at a time or several in flight. Longer than most core
// files: both ways share the steps of an engine (building, recording, the displays) through
// the private Impl, and splitting it would only widen that to a header of its own.

#include "submit/SubmissionRunner.h"

#include "host/Host.h"
#include "net/HttpTransport.h"
#include "net/ParallelHttp.h"
#include "reports/EmailSend.h"
#include "reports/SubmissionReport.h"
#include "site/ProfileStore.h"
#include "submit/ErrorLog.h"
#include "submit/Outcome.h"
#include "submit/RequestBuilder.h"

#include <deque>
#include <exception>
#include <filesystem>
#include <optional>

namespace torvane {

namespace {

constexpr const char* kConnectionPrompt =
    "Make sure you have an internet connection established and then hit OK";
constexpr const char* kCancelling =
    "Current submission run is being cancelled.  This may take a moment.";
constexpr const char* kAttempting = "Attempting to Post Site";

// A request the builder could not make (an unusable IndexNow key) is not sent; it fails with the
// builder's reason.
HttpResult sendUnlessRefused(HttpTransport& transport, const SubmissionRequest& request) {
    if (request.refusal.empty())
        return transport.send(request);
    HttpResult refused;
    refused.error = request.refusal;
    return refused;
}

// A sound plays only when its box is on and its file exists; anything else is silently skipped.
void playIfOn(Host& host, bool on, const std::string& path) {
    std::error_code ignored;
    if (on && !path.empty() && std::filesystem::is_regular_file(path, ignored))
        host.playSound(path);
}

} // namespace

std::string notSubmittedMessage(const std::vector<std::string>& sites) {
    std::string text = "Not submitted, having no saved profile: ";
    for (size_t i = 0; i < sites.size(); ++i)
        text += (i ? ", " : "") + sites[i];
    return text + ". Without a profile only the site on the Site Data tab is submitted; save the "
                  "others as profiles to submit them.";
}

class SubmissionRunner::Impl {
public:
    Impl(SubmissionRunner& owner, std::filesystem::path baseDir, Host& host, RunView& view)
        : owner_(owner), store_(baseDir), host_(host), view_(view), transport_(host),
          errorLog_(baseDir / "error.log"), parallel_(host) {}

    Ending run(const std::vector<std::string>& sites, const EngineList& engines);
    void cancel();
    void skip();
    void pause();
    void setProxy(std::string server, int port) {
        transport_.setProxy(server, port);
        parallel_.setProxy(std::move(server), port);
    }

private:
    enum class Step { Continue, Cancelled, Stopped, NotSubmitted };

    SubmissionRun& state() { return owner_.state_; }
    RunDisplay& display() { return owner_.display_; }
    void show() { view_.showRun(owner_.display_, owner_.state_); }
    std::string timeNow() { return host_.longTime(host_.now()); }

    Step runSite(const std::string& site, const EngineList& engines);
    Step runEngine(const std::string& engine);
    Step runEnginesParallel(const EngineList& engines, size_t limit);
    std::exception_ptr build(const std::string& engine, SubmissionRequest& request);
    Step buildFailed(std::exception_ptr failure);
    void showAttempting(const std::string& engine);
    Step recordEngine(const std::string& engine, const SubmissionRequest& request,
                      const HttpResult& result);
    Step endSite(const EngineList& engines);
    void finishRun();
    void showCancelled();
    Ending endCancelled();
    Ending stop(const std::string& message, bool asError);
    void setResting();
    std::string emptyAddressReason();

    SubmissionRunner& owner_;
    ProfileStore store_;
    Host& host_;
    RunView& view_;
    HttpTransport transport_;
    ErrorLog errorLog_;
    std::vector<std::string> notSubmitted_; // entries without a profile, in list order

    // A parallel run's engines sent and not yet recorded, oldest first. A request the builder
    // refused has its result at once; an engine whose request could not be built holds why,
    // and no engine after it is started.
    struct InFlight {
        std::string engine;
        SubmissionRequest request;
        std::exception_ptr failure;
        std::optional<HttpResult> refused;
        ParallelHttp::Ticket ticket = 0;
        bool skipped = false;
    };
    ParallelHttp parallel_;
    std::deque<InFlight>* inFlight_ = nullptr; // during a parallel run
    void showInFlight();
};

SubmissionRunner::SubmissionRunner(std::filesystem::path baseDir, Host& host, RunView& view)
    : impl_(std::make_unique<Impl>(*this, std::move(baseDir), host, view)) {}

SubmissionRunner::~SubmissionRunner() = default;

SubmissionRunner::Ending SubmissionRunner::run(const std::vector<std::string>& sites,
                                               EngineList engines) {
    return impl_->run(sites, engines ? std::move(engines) : makeEngineList(LineList{}));
}

void SubmissionRunner::cancel() {
    impl_->cancel();
}
void SubmissionRunner::skip() {
    impl_->skip();
}
void SubmissionRunner::pause() {
    impl_->pause();
}

void SubmissionRunner::setEnginesLeft(EngineList engines) {
    display_.enginesLeft = EnginesLeft(std::move(engines));
}

void SubmissionRunner::setProxy(std::string server, int port) {
    impl_->setProxy(std::move(server), port);
}

void SubmissionRunner::Impl::setResting() {
    display().beingSubmitted = RunDisplay::kResting;
    display().currentEngine = RunDisplay::kResting;
}

SubmissionRunner::Ending SubmissionRunner::Impl::run(const std::vector<std::string>& sites,
                                                     const EngineList& engines) {
    // Import and AutoRun has put its window away itself; the run only clears its flag.
    view_.takeStartedByBatch();
    host_.showMessage(kConnectionPrompt);

    state().cancelRequested = false;
    state().skipRequested = false;
    state().startTime = timeNow();
    state().categoryIndex = 0;

    display().running = true;
    display().status.clear();
    display().beingSubmitted.clear();
    display().currentEngine.clear();
    state().successList.clear();
    state().failureList.clear();
    show();

    try {
        const size_t siteCount = sites.size();
        notSubmitted_.clear();
        for (size_t i = 0; i < siteCount; ++i) {
            Step step = runSite(sites[i], engines);
            if (step == Step::NotSubmitted) {
                notSubmitted_.push_back(sites[i]);
                continue;
            }
            if (step == Step::Continue)
                step = endSite(engines);
            if (step == Step::Cancelled)
                return endCancelled();
            if (step == Step::Stopped)
                return Ending::Stopped;
        }
    } catch (const std::exception& error) {
        return stop(error.what(), true);
    }
    finishRun();
    return Ending::Completed;
}

SubmissionRunner::Impl::Step SubmissionRunner::Impl::runSite(const std::string& site,
                                                             const EngineList& engines) {
    state().successList.clear();
    state().failureList.clear();
    display().gaugeMax = static_cast<int>(display().enginesLeft.size());
    state().remaining = display().gaugeMax;
    state().completed = 0;
    state().skipRequested = false;
    state().currentSite = site;
    display().beingSubmitted = site;
    show();

    state().currentProfile = store_.profileforurl(site);
    if (!state().currentProfile.empty())
        view_.loadProfile(store_.readprofile(state().currentProfile));
    // Without a profile only the Site Data tab's own site can go out: any other address would
    // be sent with the tab's data, another site's, and be reported as submitted.
    else if (site != view_.currentSite().url)
        return Step::NotSubmitted;

    const int limit = parallelRequests(view_.settings());
    if (limit > 1)
        return runEnginesParallel(engines, static_cast<size_t>(limit));

    // Each name is copied as its turn comes: the list may be the whole engine index.
    const size_t engineCount = engines->size();
    for (size_t i = 0; i < engineCount; ++i) {
        const Step step = runEngine(std::string((*engines)[i]));
        if (step != Step::Continue)
            return step;
    }
    return Step::Continue;
}

SubmissionRunner::Impl::Step SubmissionRunner::Impl::runEngine(const std::string& engine) {
    state().skipRequested = false;
    state().currentEngine = engine;
    display().currentEngine = engine;
    show();

    SubmissionRequest request;
    if (const std::exception_ptr failure = build(engine, request))
        return buildFailed(failure);
    if (state().cancelRequested)
        return Step::Cancelled;

    showAttempting(engine);
    host_.processEvents();

    const HttpResult result = sendUnlessRefused(transport_, request);
    return recordEngine(engine, request, result);
}

std::exception_ptr SubmissionRunner::Impl::build(const std::string& engine,
                                                 SubmissionRequest& request) {
    SiteRecord site = view_.currentSite();
    std::exception_ptr failure;
    try {
        request = buildrequest(store_.baseDir(), engine, site, state(),
                               IndexNowKeySettings::from(view_.settings()));
    } catch (...) {
        failure = std::current_exception();
    }
    // The placeholders stay in the fields they filled, also when the request could not be made
    // and the run stops here.
    view_.setCurrentSite(site);
    return failure;
}

SubmissionRunner::Impl::Step SubmissionRunner::Impl::buildFailed(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const MissingEngineData& missing) {
        stop(missing.what(), false);
        return Step::Stopped;
    } catch (const EmptySiteAddress&) {
        stop("", false);
        view_.stoppedSilently(emptyAddressReason());
        return Step::Stopped;
    }
}

void SubmissionRunner::Impl::showAttempting(const std::string& engine) {
    display().lampOn = true;
    display().lampColour = LampColour::Green;
    display().currentEngine = engine;
    display().status = kAttempting;
    display().statusBlinking = true;
    show();
}

SubmissionRunner::Impl::Step SubmissionRunner::Impl::recordEngine(const std::string& engine,
                                                                  const SubmissionRequest& request,
                                                                  const HttpResult& result) {
    const SubmissionOutcome outcome =
        recordoutcome(state(), display().enginesLeft, request, result, view_.adviceFor());
    view_.engineRecorded(engine, outcome);
    const AppSettings settings = view_.settings();
    switch (outcome.kind) {
    case SubmissionOutcome::Submitted:
        display().statusBlinking = false;
        display().status = "Posted Site";
        display().currentEngine = engine;
        show();
        host_.processEvents();
        playIfOn(host_, settings.wavSubmission, settings.submissionWav);
        break;
    case SubmissionOutcome::Failed:
    case SubmissionOutcome::Skipped:
        display().status =
            outcome.kind == SubmissionOutcome::Failed ? "Site Failed" : "Site Skipped";
        display().statusBlinking = true;
        if (outcome.cancelled) {
            show();
            logoutcome(errorLog_, outcome, engine, request);
            return Step::Cancelled;
        }
        display().lampOn = true;
        display().lampColour = LampColour::Red;
        display().currentEngine = engine;
        show();
        // Logged once shown: a log that cannot be written stops the run, but not before the
        // user has seen what became of the engine.
        logoutcome(errorLog_, outcome, engine, request);
        host_.processEvents();
        playIfOn(host_, settings.wavFailure, settings.failureWav);
        break;
    }
    return state().cancelRequested ? Step::Cancelled : Step::Continue;
}

// Up to `limit` requests in flight; each outcome is recorded in engine order as soon as those
// before it are, exactly as the one-at-a-time run records it, so the lists, counts, reports and
// the log come out the same whatever order the answers arrive in.
SubmissionRunner::Impl::Step SubmissionRunner::Impl::runEnginesParallel(const EngineList& engines,
                                                                        size_t limit) {
    std::deque<InFlight> slots;
    inFlight_ = &slots;
    struct Leave {
        Impl& impl;
        ~Leave() {
            impl.parallel_.abandonAll();
            impl.inFlight_ = nullptr;
            impl.display().inFlight.clear();
        }
    } leave{*this};

    const size_t engineCount = engines->size();
    size_t next = 0;
    bool buildStopped = false;
    const auto headFinished = [&] {
        return !slots.empty() && (slots.front().failure || slots.front().refused ||
                                  parallel_.finished(slots.front().ticket));
    };
    for (;;) {
        bool started = false;
        // Answers that came before an older one's wait in their slots and do not count.
        while (!buildStopped && !state().cancelRequested && parallel_.inFlight() < limit &&
               next < engineCount) {
            InFlight slot;
            slot.engine = std::string((*engines)[next++]);
            state().currentEngine = slot.engine;
            slot.failure = build(slot.engine, slot.request);
            if (slot.failure)
                buildStopped = true;
            else if (!slot.request.refusal.empty())
                slot.refused.emplace().error = slot.request.refusal;
            else
                slot.ticket = parallel_.start(slot.request);
            slots.push_back(std::move(slot));
            started = true;
        }
        if (started)
            showAttempting(slots.back().engine);
        showInFlight();

        if (state().cancelRequested) {
            // The oldest is recorded as the one the cancel interrupted; the rest never were.
            parallel_.abandonAll();
            if (slots.empty() || slots.front().failure)
                return Step::Cancelled;
            InFlight head = std::move(slots.front());
            slots.clear();
            showInFlight();
            const HttpResult result = head.refused ? *head.refused : parallel_.take(head.ticket);
            state().currentEngine = head.engine;
            state().skipRequested = true;
            recordEngine(head.engine, head.request, result);
            return Step::Cancelled;
        }

        bool recorded = false;
        while (headFinished()) {
            recorded = true;
            InFlight head = std::move(slots.front());
            slots.pop_front();
            if (head.failure)
                return buildFailed(head.failure);
            const HttpResult result = head.refused ? *head.refused : parallel_.take(head.ticket);
            state().currentEngine = head.engine;
            state().skipRequested = head.skipped;
            display().currentEngine = head.engine;
            showInFlight();
            const Step step = recordEngine(head.engine, head.request, result);
            if (step != Step::Continue)
                return step;
            if (state().cancelRequested)
                break;
        }
        if (slots.empty() && next >= engineCount)
            return Step::Continue;
        // The outcome just shown is not what the run is doing: it waits for those in flight.
        if (recorded && !state().cancelRequested && parallel_.inFlight() > 0) {
            showAttempting(slots.front().engine);
            showInFlight();
        }
        // As many are in flight as may be: wait until the oldest is answered, starting another
        // whenever a place comes free.
        if (!state().cancelRequested && !headFinished())
            parallel_.waitForAny([&] { return state().cancelRequested || headFinished(); });
    }
}

void SubmissionRunner::Impl::showInFlight() {
    display().inFlight.clear();
    for (const InFlight& slot : *inFlight_)
        if (!slot.failure && !slot.refused && !parallel_.finished(slot.ticket))
            display().inFlight.push_back(slot.engine);
    show();
}

SubmissionRunner::Impl::Step SubmissionRunner::Impl::endSite(const EngineList& engines) {
    AppSettings settings = view_.settings();
    playIfOn(host_, settings.wavSiteRun, settings.siteRunWav);
    host_.processEvents();

    state().completed = 0;
    state().remaining = 0;
    display().enginesLeft = EnginesLeft(engines);
    display().lampOn = false;
    show();
    if (state().cancelRequested)
        return Step::Cancelled;

    settings = view_.settings();
    const SiteRecord site = view_.currentSite();
    const ReportContext reports{host_, store_.baseDir(), settings, state(), site};
    if (settings.autoHtml) {
        state().completionTime = timeNow();
        savehtm(reports, ReportMode::Automatic);
    }
    if (settings.autoText) {
        state().completionTime = timeNow();
        savetext(reports, ReportMode::Automatic);
    }
    if (settings.autoMail) {
        state().completionTime = timeNow();
        // A failed send throws and stops the run; a missing setting only marks the caption.
        switch (sendmail(host_, settings, view_.customMessage(), state(), site)) {
        case AutoMailOutcome::SettingsMissing:
            display().sitesCaption = kAutoMailSettingsMissing;
            display().sitesCaptionRed = true;
            show();
            break;
        case AutoMailOutcome::Abandoned:
            return Step::Cancelled;
        case AutoMailOutcome::Sent:
        case AutoMailOutcome::NoRecipient:
            break;
        }
    }
    if (!state().currentProfile.empty())
        store_.stamplastrun(state().currentProfile, host_.shortDate(host_.now()));
    return Step::Continue;
}

void SubmissionRunner::Impl::finishRun() {
    display().sitesCaption = "Sites to submit:";
    display().sitesCaptionRed = false;
    display().status = "Complete";
    display().statusBlinking = false;
    setResting();
    show();
    const AppSettings settings = view_.settings();
    playIfOn(host_, settings.wavComplete, settings.completeWav);
    host_.processEvents();
    display().lampOn = false;
    show();
    if (!notSubmitted_.empty())
        host_.showMessage(notSubmittedMessage(notSubmitted_));
    host_.showMessage("Submission Complete.");
    state().completionTime = timeNow();
    display().running = false;
    show();
}

void SubmissionRunner::Impl::showCancelled() {
    display().lampOn = false;
    display().statusBlinking = false;
    setResting();
    display().status = "Cancelled";
    show();
    host_.processEvents();
    state().completed = 0;
    state().remaining = 0;
    show();
}

SubmissionRunner::Ending SubmissionRunner::Impl::endCancelled() {
    showCancelled();
    display().running = false;
    show();
    return Ending::Cancelled;
}

SubmissionRunner::Ending SubmissionRunner::Impl::stop(const std::string& message, bool asError) {
    display().running = false;
    display().statusBlinking = false;
    show();
    if (!message.empty()) {
        if (asError)
            host_.showError(message);
        else
            host_.showMessage(message);
    }
    return Ending::Stopped;
}

std::string SubmissionRunner::Impl::emptyAddressReason() {
    const std::string& site = state().currentSite;
    const std::string& profile = state().currentProfile;
    if (!profile.empty())
        return "Stopped: the profile \"" + profile + "\", which the address index names for " +
               site + ", holds no site address.";
    return "Stopped: no profile is saved for " + site + " and the current site has no address.";
}

void SubmissionRunner::Impl::cancel() {
    transport_.abandon();
    parallel_.abandonAll();
    state().cancelRequested = true;
    state().skipRequested = true;
    // The buttons stay as they are: the run goes idle itself when it sees the request.
    showCancelled();
    host_.processEvents();
    host_.showMessage(kCancelling);
}

void SubmissionRunner::Impl::skip() {
    if (inFlight_) {
        // The oldest request still awaiting its answer is given up; it is recorded as skipped
        // in its turn.
        for (InFlight& slot : *inFlight_) {
            if (slot.failure || slot.refused || parallel_.finished(slot.ticket))
                continue;
            slot.skipped = true;
            parallel_.abandon(slot.ticket);
            break;
        }
    } else {
        state().skipRequested = true;
        transport_.abandon();
    }
    host_.processEvents();
}

void SubmissionRunner::Impl::pause() {
    display().lampColour = LampColour::Orange; // a lamp that is off stays off
    display().status = "Paused";
    show();
    view_.showPauseDialog();
    display().status = kAttempting;
    display().lampColour = LampColour::Green;
    show();
}

} // namespace torvane
