/*
 * Runs a submission job: it gathers URLs from the job and its sitemaps, groups them by site, and
 * POSTs them in chunks to each engine, reporting to the view as it goes. take() files URLs in
 * groups_, flush() hands the full chunks to submitGroup(), and a last flush sends the rest. With
 * one request at a time submitChunk() sends and records at once; with more, the same path only
 * queues steps in planning_ and runSteps() sends them. The counts live in summary_, and cancelled_
 * is tested throughout, since it can change while events are processed.
 */
#include "indexnow/IndexNowSubmitter.h"

#include "host/Host.h"
#include "indexnow/IndexNowRequest.h"
#include "indexnow/KeyFileCheck.h"
#include "indexnow/SubmitterImpl.h"
#include "indexnow/WebAddress.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace torvane {

namespace {

// The longest a wait goes without letting the host's message point run.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

std::string urlCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " URL" : " URLs");
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The shared endpoint is down or broken, not refusing: another endpoint may take the POST.
bool endpointUnavailable(const HttpResult& result) {
    // A 4xx is an answer and so is not counted here. Status 0 means none came, which counts unless
    // the error carries the interrupted code.
    if (result.status >= 500)
        return true;
    const std::string interrupted = std::to_string(httperror::interrupted) + ": ";
    return result.status == 0 && !result.error.starts_with(interrupted);
}

} // namespace

std::chrono::seconds retryAfterWait(const std::string& value,
                                    std::chrono::system_clock::time_point now) {
    using std::chrono::seconds;
    long long wait = -1;
    // A value that is all digits is a number of seconds: "120" waits 120 seconds unless kMaxWait
    // is shorter. Other text is tried as a date.
    const char* end = value.data() + value.size();
    if (auto [stop, error] = std::from_chars(value.data(), end, wait);
        error == std::errc::result_out_of_range) {
        // Too many digits for a long long still ask for a very long wait, so they give the longest
        // allowed rather than the default.
        wait = IndexNowSubmitter::kMaxWait.count();
    } else if (error != std::errc() || stop != end) {
        // from_chars may have stored leading digits before it met other text, so the value is
        // cleared before the date is tried.
        wait = -1;
        // An HTTP date: the time to try again.
        const time_t when = curl_getdate(value.c_str(), nullptr);
        // A date already past gives 0, an immediate retry, and not a negative number, which would
        // be taken below for an unreadable value.
        if (when != -1)
            wait = std::max<long long>(0, when - std::chrono::system_clock::to_time_t(now));
    }
    if (wait < 0)
        return IndexNowSubmitter::kDefaultWait;
    return seconds(std::min<long long>(wait, IndexNowSubmitter::kMaxWait.count()));
}

IndexNowSummary IndexNowSubmitter::Impl::run(const IndexNowJob& job) {
    // What a run gathers is reset here, so one submitter can run job after job without the
    // repeats, refused keys or counts of the last one.
    cancelled_ = false;
    running_ = true;
    groups_ = UrlGroups();
    skipped_ = SkipTally();
    sitemapsRead_.clear();
    keyChecks_.clear();
    refusedKeys_.clear();
    urlLimitTold_ = sitemapLimitTold_ = false;
    summary_ = IndexNowSummary();
    done_ = 0;
    // A guard object, so that running_ goes back to false on every way out, an exception included.
    struct Idle {
        bool& running;
        ~Idle() { running = false; }
    } idle{running_};

    view_.progress(0, 0);
    for (const std::string& url : job.urls)
        take(url, {});
    // Flushing before each source sends the chunks that are already full, so the URLs held do not
    // pile up over a long list of sitemaps. The first turn does this for the job's own URLs.
    for (const std::string& source : job.sitemaps) {
        flush(job, false);
        if (cancelled_)
            break;
        readSource(job, source, false);
    }
    if (!cancelled_)
        flush(job, true);
    summary_.urls = groups_.taken();
    summary_.hosts = groups_.groups().size();
    summary_.skipped = skipped_.total();
    summary_.cancelled = cancelled_;
    if (cancelled_) {
        view_.notice("Cancelled.");
        return summary_;
    }
    for (const SkipTally::Reason& reason : skipped_.reasons())
        view_.notice("Warning: " + SkipTally::line(reason) + ".");
    // posts also counts those refused before sending, so a run stopped by a bad key gets the
    // summary with its failures and not this message.
    if (summary_.posts == 0) {
        nothingToSubmit(job);
        return summary_;
    }
    std::string line = "Summary: " + std::to_string(summary_.received) + " of " +
                       plural(summary_.posts, "POST", "POSTs") + " received, " +
                       std::to_string(summary_.failed) + " failed; " + urlCount(summary_.urls) +
                       " of " + plural(summary_.hosts, "host", "hosts");
    if (summary_.skipped > 0)
        line += "; " + std::to_string(summary_.skipped) + " skipped";
    if (summary_.sitemapErrors > 0)
        line += "; " + plural(summary_.sitemapErrors, "sitemap", "sitemaps") + " not read";
    if (summary_.sitemapsCut > 0)
        line += "; " + plural(summary_.sitemapsCut, "sitemap", "sitemaps") + " cut short";
    if (summary_.outsideKeyFolder > 0)
        line += "; " + urlCount(summary_.outsideKeyFolder) + " outside the key file's folder";
    view_.recorded(line + ".");
    return summary_;
}

void IndexNowSubmitter::Impl::nothingToSubmit(const IndexNowJob& job) {
    std::vector<std::string> why;
    if (summary_.sitemapErrors > 0)
        why.push_back(plural(summary_.sitemapErrors, "sitemap", "sitemaps") + " could not be read");
    if (!skipped_.empty()) {
        std::string left = "every entry was left out (";
        for (std::size_t i = 0; i < skipped_.reasons().size(); ++i)
            left += (i ? ", " : "") + SkipTally::counted(skipped_.reasons()[i]);
        why.push_back(left + ")");
    }
    if (summary_.outsideKeyFolder > 0)
        why.push_back(urlCount(summary_.outsideKeyFolder) + " outside the folder of the key file");
    if (why.empty() && job.sitemaps.empty())
        why.push_back("no URL was given");
    else if (why.empty())
        why.push_back(job.sitemaps.size() == 1 ? "the sitemap lists no URLs"
                                               : "the sitemaps list no URLs");
    std::string text = "Nothing to submit: ";
    for (std::size_t i = 0; i < why.size(); ++i)
        text += (i ? "; " : "") + why[i];
    view_.notice(text + ".");
}

void IndexNowSubmitter::Impl::take(std::string url, std::string_view scope) {
    // Tested before the URL is looked at, so past the limit a repeat or a malformed entry is
    // counted as past the limit too. The notice is shown once a run; the tally grows each time.
    if (groups_.taken() == kMaxUrls) {
        if (!urlLimitTold_)
            view_.notice("Warning: a job submits at most 1,000,000 URLs; those after them are "
                         "left out.");
        urlLimitTold_ = true;
        skipped_.add("URL past the limit of 1,000,000", "URLs past the limit of 1,000,000", url);
        return;
    }
    const UrlGroups::Verdict verdict = groups_.add(std::move(url), scope);
    if (verdict == UrlGroups::Verdict::Taken)
        return;
    const std::string& last = groups_.lastAddress();
    const std::string shown = last.size() > 100 ? last.substr(0, 100) + "..." : last;
    switch (verdict) {
    case UrlGroups::Verdict::Taken:
        return;
    case UrlGroups::Verdict::Repeat:
        skipped_.add("repeated URL", "repeated URLs", shown);
        return;
    case UrlGroups::Verdict::NotWeb:
        skipped_.add("entry that is not an absolute http or https address",
                     "entries that are not absolute http or https addresses", shown);
        return;
    case UrlGroups::Verdict::TooLong:
        skipped_.add("URL longer than 2,048 characters", "URLs longer than 2,048 characters",
                     shown);
        return;
    case UrlGroups::Verdict::OutOfScope:
        skipped_.add("URL outside " + std::string(scope), "URLs outside " + std::string(scope),
                     shown);
        return;
    }
}

// Passes the sitemap's entries to take(), or to readIndex() when it is an index, which calls back
// here with inIndex set. A sitemap that fails is counted and told, and the job goes on.
void IndexNowSubmitter::Impl::readSource(const IndexNowJob& job, const std::string& source,
                                         bool inIndex) {
    view_.status("Reading sitemap " + source);
    Sitemap sitemap;
    try {
        sitemap = readSitemap(source, transport_);
    } catch (const SitemapError& error) {
        // A read broken off by a cancel is not the sitemap's fault and is not counted as an error.
        if (cancelled_)
            return;
        ++summary_.sitemapErrors;
        view_.notice(std::string("Error: sitemap ") + error.what() + "; nothing of it is sent.");
        return;
    }
    if (cancelled_)
        return;
    view_.detail("Sitemap " + source +
                 (sitemap.address.empty() || sitemap.address == source
                      ? ""
                      : " (read from " + sitemap.address + ")") +
                 ": " + sitemap.format + ", " +
                 plural(sitemap.locations.size(), "entry", "entries") + ".");
    for (const std::string& warning : sitemap.warnings)
        view_.notice("Warning: " + warning + ".");
    if (sitemap.cutShort)
        ++summary_.sitemapsCut;
    skipped_.merge(sitemap.skipped);

    if (sitemap.kind == Sitemap::Index) {
        // An index within an index is only tallied, so the calls between readSource and readIndex
        // go one level deep and end.
        if (inIndex) {
            skipped_.add("sitemap index inside an index (not followed)",
                         "sitemap indexes inside an index (not followed)", source);
            return;
        }
        readIndex(job, sitemap);
        return;
    }
    // A sitemap may speak only for its own folder of its own site; a file, only for what its
    // owner hands over.
    const std::string scope = sitemapScope(sitemap.address);
    for (std::string& location : sitemap.locations)
        take(std::move(location), scope);
}

void IndexNowSubmitter::Impl::readIndex(const IndexNowJob& job, const Sitemap& index) {
    const std::string scope = sitemapScope(index.address);
    // Each child passes the tests in this order: a web address, inside the index's own scope,
    // below the sitemap limit, not read before. The limit comes before the insert, so
    // sitemapsRead_ stops growing at kMaxSitemaps and a repeat met after that counts as past the
    // limit.
    for (const std::string& child : index.locations) {
        if (cancelled_)
            return;
        const auto address = normalWebAddress(child);
        if (!address) {
            skipped_.add("sitemap that is not an http or https address",
                         "sitemaps that are not http or https addresses", child);
            continue;
        }
        if (!scope.empty() && !address->text.starts_with(scope)) {
            skipped_.add("sitemap outside " + scope, "sitemaps outside " + scope, address->text);
            continue;
        }
        if (sitemapsRead_.size() == kMaxSitemaps) {
            if (!sitemapLimitTold_)
                view_.notice("Warning: a job reads at most 50,000 sitemaps; those after them are "
                             "not read.");
            sitemapLimitTold_ = true;
            skipped_.add("sitemap past the limit of 50,000", "sitemaps past the limit of 50,000",
                         address->text);
            continue;
        }
        // Entered before it is read, so a child that fails is not fetched again when an index
        // lists it twice.
        if (!sitemapsRead_.insert(address->text).second) {
            skipped_.add("repeated sitemap", "repeated sitemaps", address->text);
            continue;
        }
        if (groups_.taken() == kMaxUrls)
            break;
        readSource(job, address->text, true);
        flush(job, false);
    }
}

void IndexNowSubmitter::Impl::flush(const IndexNowJob& job, bool everything) {
    // Once kMaxWaiting URLs are held, the unfilled chunks go as well, which bounds the memory at
    // the cost of smaller POSTs.
    everything = everything || groups_.waiting() >= kMaxWaiting;
    // A setting of 0 or below counts as one at a time.
    const std::size_t limit = static_cast<std::size_t>(std::max(1, job.parallelRequests));
    std::vector<Step> steps;
    std::vector<std::pair<std::size_t, std::size_t>> planned; // group, URLs sent of it
    if (limit > 1)
        planning_ = &steps;
    for (std::size_t at = 0; at < groups_.groups().size(); ++at) {
        UrlGroups::Group& group = groups_.groups()[at];
        // Integer division keeps whole chunks: of 25,000 URLs, 25,000 / 10,000 * 10,000 = 20,000
        // go now and 5,000 wait for more.
        const std::size_t count = everything
                                      ? group.urls.size()
                                      : group.urls.size() / kIndexNowMaxUrls * kIndexNowMaxUrls;
        if (count == 0)
            continue;
        submitGroup(job, group, count);
        if (planning_) {
            planned.emplace_back(at, count);
        } else {
            // Dropped only now, since the chunks just sent were views into group.urls or kept_.
            groups_.dropSent(group, count);
            kept_.clear();
        }
        if (cancelled_)
            break;
    }
    if (!planning_)
        return;
    // Reset before the steps run, so that nothing is added to the vector runSteps is working
    // through.
    planning_ = nullptr;
    if (!cancelled_)
        runSteps(job, steps, limit);
    // The steps go first, then the strings and URLs they look at. After a cancel the planned URLs
    // are dropped as well, sent or not.
    steps.clear();
    kept_.clear();
    for (const auto& [at, count] : planned)
        groups_.dropSent(groups_.groups()[at], count);
}

// Says something at its right place among the POSTs: at once, or as a queued step when planning.
// The queued step keeps the total of POSTs as it stands now, because summary_.posts grows as later
// groups are planned.
void IndexNowSubmitter::Impl::tell(Step::Kind kind, std::string text) {
    if (planning_) {
        Step step;
        step.kind = kind;
        step.text = std::move(text);
        step.planned = summary_.posts;
        planning_->push_back(std::move(step));
        return;
    }
    switch (kind) {
    case Step::Kind::Notice:
        view_.notice(text);
        break;
    case Step::Kind::Detail:
        view_.detail(text);
        break;
    case Step::Kind::Progress:
        view_.progress(done_, summary_.posts);
        break;
    case Step::Kind::Post:
        break;
    }
}

// Gives the reason to send nothing to this site, or an empty string. The first call for an origin
// fetches the key file and tells the outcome; later calls return the stored answer. When planning,
// the fetch still happens at once, before the POSTs of that flush go out.
std::string IndexNowSubmitter::Impl::keyFileProblem(const IndexNowJob& job,
                                                    const WebAddress& site) {
    auto [at, added] = keyChecks_.try_emplace(site.origin());
    if (!added)
        return at->second;
    view_.status("Checking the key file of " + site.host);
    const KeyFileCheck check = checkKeyFile(transport_, site.origin() + "/", job.keys);
    // What a cancelled check says about the key file is neither kept nor told; submitGroup then
    // stops at its own test of cancelled_.
    if (cancelled_)
        return "cancelled";
    if (check.ok()) {
        tell(Step::Kind::Detail, check.message + ".");
        return {};
    }
    tell(Step::Kind::Notice, "Error: " + check.message + "; nothing of " + site.host + " is sent.");
    at->second = "not sent: " + check.message;
    return at->second;
}

std::span<const std::string>
IndexNowSubmitter::Impl::withinKeyFolder(const UrlGroups::Group& group,
                                         std::span<const std::string> urls,
                                         const IndexNowTarget& target) {
    const std::string folder = keyFolder(target.keyLocation);
    if (folder == group.site.origin() + "/")
        return urls;
    // The URLs inside are copied because a span needs them side by side. kept_ owns them until
    // flush() clears it, after their POSTs are done.
    std::vector<std::string>& inside = kept_.emplace_back();
    const std::string* first = nullptr;
    std::size_t outside = 0;
    for (const std::string& url : urls) {
        // The folder ends in "/", so "/keys/" takes in "/keys/a" but not "/keysmith/a".
        if (url.starts_with(folder)) {
            inside.push_back(url);
        } else if (outside++ == 0) {
            first = &url;
        }
    }
    if (outside > 0) {
        summary_.outsideKeyFolder += outside;
        tell(Step::Kind::Notice, "Error: " + urlCount(outside) + " of " + group.site.host +
                                     " outside " + folder + ", the folder of the key file " +
                                     target.keyLocation + ", were not sent (first: " + *first +
                                     "); a key file at " + group.site.origin() + "/" +
                                     target.keyLocation.substr(target.keyLocation.rfind('/') + 1) +
                                     ", the site's root, would cover them.");
    }
    return inside;
}

// Settles once for the group whether its POSTs may go, then cuts the URLs into chunks. A refusal
// does not end the method: each POST is still counted, and recorded as failed with that reason, so
// received and failed add up to the POSTs planned unless the run is cancelled.
void IndexNowSubmitter::Impl::submitGroup(const IndexNowJob& job, UrlGroups::Group& group,
                                          std::size_t count) {
    IndexNowTarget target{group.site.host, {}};
    std::string refusal;
    try {
        requireUsableKey(job.keys.key);
        target.keyLocation = keyLocationFor(group.site, job.keys);
    } catch (const IndexNowRefusal& refused) {
        refusal = refused.what();
    }
    if (refusal.empty() && job.checkKeys)
        refusal = keyFileProblem(job, group.site);
    std::span<const std::string> urls(group.urls.data(), count);
    // Left out after a refusal, when target.keyLocation may still be empty.
    if (refusal.empty())
        urls = withinKeyFolder(group, urls, target);
    if (urls.empty())
        return;
    // Rounded up: 20,001 URLs make 3 chunks, and with 2 engines 6 POSTs. They are added before the
    // first goes out, so that progress has its total.
    const std::size_t chunks = (urls.size() + kIndexNowMaxUrls - 1) / kIndexNowMaxUrls;
    summary_.posts += static_cast<int>(chunks * job.engines.size());
    tell(Step::Kind::Progress, {});
    for (std::size_t start = 0; start < urls.size(); start += kIndexNowMaxUrls) {
        const auto chunk = urls.subspan(start, std::min(kIndexNowMaxUrls, urls.size() - start));
        for (const IndexNowEngine& engine : job.engines) {
            if (cancelled_)
                return;
            if (planning_) {
                // The step keeps a pointer into job.engines and a view of the URLs, so both must
                // outlive runSteps. A refusal known already goes into text, which runSteps reads
                // as a reason not to send.
                Step& step = planning_->emplace_back();
                step.planned = summary_.posts;
                step.engine = &engine;
                step.target = target;
                step.urls = chunk;
                step.text = refusal;
                continue;
            }
            // Asked anew for each POST, because a 403 to an earlier chunk may have been noted
            // since.
            const std::string refused =
                refusal.empty() ? refusedBefore(engine, target.host) : refusal;
            if (refused.empty())
                submitChunk(job, engine, target, chunk);
            else
                recordRefused(engine, target, chunk.size(), refused, summary_.posts);
        }
    }
}

bool IndexNowSubmitter::Impl::fallsBack(const IndexNowJob& job, const IndexNowEngine& engine,
                                        const HttpResult& result) const {
    // The fallback replaces only the engine named kSharedIndexNowEngine, and only when that is
    // down or out of reach; a 403 or 422 stays as the answer.
    return !cancelled_ && !result.ok && job.fallback && engine.name == kSharedIndexNowEngine &&
           endpointUnavailable(result);
}

std::string IndexNowSubmitter::Impl::fallbackNotice(const IndexNowEngine& engine,
                                                    const IndexNowTarget& target, std::size_t urls,
                                                    const HttpResult& result,
                                                    const IndexNowEngine& fallback) {
    return engine.name + " could not take " + urlCount(urls) + " of " + target.host + " (" +
           result.error + "); sending them to " + fallback.name + " instead, once.";
}

std::string IndexNowSubmitter::Impl::sendingStatus(const IndexNowEngine& engine,
                                                   const IndexNowTarget& target, std::size_t urls) {
    return "Sending " + urlCount(urls) + " of " + target.host + " to " + engine.name;
}

std::string IndexNowSubmitter::Impl::retryNotice(const IndexNowEngine& engine,
                                                 std::chrono::seconds delay, int retry) {
    return engine.name + " answered 429 Too Many Requests; trying again in " +
           plural(static_cast<std::size_t>(delay.count()), "second", "seconds") + " (" +
           std::to_string(retry) + " of " + std::to_string(kMaxRetries) + ").";
}

std::string IndexNowSubmitter::Impl::refusedBefore(const IndexNowEngine& engine,
                                                   const std::string& host) const {
    // The newline keeps engine and host apart, so that "ab" with "c" and "a" with "bc" make
    // different keys.
    const auto found = refusedKeys_.find(engine.name + '\n' + host);
    return found == refusedKeys_.end() ? std::string() : found->second;
}

void IndexNowSubmitter::Impl::noteRefusal(const IndexNowEngine& engine,
                                          const IndexNowTarget& target, const HttpResult& result) {
    if (result.status == 403)
        refusedKeys_.try_emplace(engine.name + '\n' + target.host,
                                 "not sent: " + engine.name +
                                     " answered 403 Forbidden to an earlier POST of " +
                                     target.host);
}

// Sends one chunk and waits for its outcome, the one-at-a-time counterpart of begin() and
// advance(). `answering` follows the engine whose result is recorded, which is the fallback once
// that has been tried.
void IndexNowSubmitter::Impl::submitChunk(const IndexNowJob& job, const IndexNowEngine& engine,
                                          const IndexNowTarget& target,
                                          std::span<const std::string> urls) {
    view_.status(sendingStatus(engine, target, urls.size()));
    const SubmissionRequest request =
        indexNowPost(engine.endpoint, engine.engineAddress, target, job.keys.key, urls);
    const IndexNowEngine* answering = &engine;
    HttpResult result = sendWithRetries(engine, request);
    if (fallsBack(job, engine, result)) {
        view_.notice(fallbackNotice(engine, target, urls.size(), result, *job.fallback));
        answering = &*job.fallback;
        // Same body and target, another endpoint. The fallback's own result is not put to
        // fallsBack() again, so there is no second switch.
        SubmissionRequest again = request;
        again.address = job.fallback->endpoint;
        again.engineAddress = job.fallback->engineAddress;
        result = sendWithRetries(*job.fallback, again);
    }
    // A POST cut off by a cancel counts neither as received nor as failed.
    if (cancelled_)
        return;
    // Noted under `engine` even when the fallback answered, since submitGroup asks refusedBefore()
    // about the job's engine.
    noteRefusal(engine, target, result);
    recordAnswer(*answering, target, urls.size(), result, summary_.posts);
}

void IndexNowSubmitter::Impl::recordAnswer(const IndexNowEngine& answering,
                                           const IndexNowTarget& target, std::size_t urls,
                                           const HttpResult& result, int planned) {
    const std::string what = urlCount(urls) + " of " + target.host;
    IndexNowPost post{answering.name, target.host, urls, result.ok, result.status, {}, {}};
    if (result.ok) {
        post.message = indexNowStatusText(result);
    } else {
        post.message = indexNowFailure(result, target, view_.adviceFor());
        if (result.status != 0)
            post.endpointReason = endpointReason(result.bodyStart);
    }
    view_.posted(post);
    if (result.ok)
        recordOne(true, "Submitted: " + answering.name + ": " + what + " (" + post.message + ")",
                  planned);
    else
        recordOne(false, "Failed: " + answering.name + ": " + what + ": " + post.message, planned);
}

void IndexNowSubmitter::Impl::recordRefused(const IndexNowEngine& engine,
                                            const IndexNowTarget& target, std::size_t urls,
                                            const std::string& refusal, int planned) {
    view_.posted({engine.name, target.host, urls, false, 0, refusal, {}});
    recordOne(false,
              "Failed: " + engine.name + ": " + urlCount(urls) + " of " + target.host + ": " +
                  refusal,
              planned);
}

HttpResult IndexNowSubmitter::Impl::sendWithRetries(const IndexNowEngine& engine,
                                                    const SubmissionRequest& request) {
    // The first send is not a retry, so a request goes out at most kMaxRetries + 1 times; the last
    // 429 is then returned as the result. The wait is worked out afresh from each answer.
    for (int retry = 1;; ++retry) {
        HttpResult result = transport_.send(request);
        if (cancelled_ || result.status != 429 || retry > kMaxRetries)
            return result;
        const auto delay = retryAfterWait(result.retryAfter, host_.now());
        view_.notice(retryNotice(engine, delay, retry));
        view_.status("Waiting to try " + engine.name + " again");
        if (!wait(delay))
            return result;
    }
}

// Sleeps in short slices with the host's events in between, so a cancel ends the wait early.
// Events run at least once, even for a wait of zero, and the last slice is cut to the time
// remaining.
bool IndexNowSubmitter::Impl::wait(std::chrono::seconds duration) {
    const auto deadline = Clock::now() + duration;
    for (;;) {
        host_.processEvents();
        if (cancelled_)
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(kWaitSlice, deadline - now));
    }
}

void IndexNowSubmitter::Impl::recordOne(bool received, const std::string& line, int planned) {
    ++(received ? summary_.received : summary_.failed);
    view_.recorded(line);
    view_.progress(++done_, planned);
    host_.processEvents();
}

IndexNowSubmitter::IndexNowSubmitter(Host& host, IndexNowView& view)
    : impl_(std::make_unique<Impl>(host, view)) {}

// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
IndexNowSubmitter::~IndexNowSubmitter() = default;

void IndexNowSubmitter::setProxy(const std::string& server, int port) {
    impl_->setProxy(server, port);
}

IndexNowSummary IndexNowSubmitter::run(const IndexNowJob& job) {
    return impl_->run(job);
}

void IndexNowSubmitter::cancel() {
    impl_->cancel();
}

bool IndexNowSubmitter::running() const {
    return impl_->running();
}

} // namespace torvane
