// torvane indexnow: the IndexNow key, its file on a site, and submissions of URLs and sitemaps.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "app/JsonOutput.h"
#include "app/ProfileOption.h"
#include "app/TerminalOutput.h"
#include "indexnow/IndexNowKey.h"
#include "indexnow/IndexNowSubmitter.h"
#include "indexnow/KeyFileCheck.h"
#include "indexnow/SitemapSource.h"
#include "indexnow/WebAddress.h"
#include "net/HttpTransport.h"
#include "settings/SettingsStore.h"
#include "util/CodePage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

namespace torvane::app {

namespace {

// Carries out the three IndexNow subcommands: printing or making the key, checking key files on
// sites, and submitting addresses. Each define function binds its options to a shared object and
// sets a callback that leads to keyCommand, checkCommand or submitCommand, and all three of these
// read the stored settings, where the key is kept. The two that use the network route it through
// the stored proxy, tie Ctrl-C to their transport or submitter, and ask the host about an
// interrupt before they choose an exit code. ConsoleIndexNowView stands between the submitter and
// the terminal and either prints lines or gathers them for one JSON document.
void useStoredProxy(HttpTransport& transport, const AppSettings& settings) {
    // A stored port that does not read as a number falls back to the default port instead of
    // failing the command.
    transport.setProxy(settings.proxyServer,
                       parseStoredNumber(settings.proxyPort).value_or(kDefaultProxyPort));
}

// Prints the key; --new makes and stores a new one first; --write saves its key file.
int keyCommand(bool makeNew, const std::optional<std::string>& folder) {
    // Addresses, file names and the endpoints' words are UTF-8 here.
    const Utf8Passage utf8;
    SettingsStore store;
    std::string key = store.load().indexNowKey;
    if (makeNew) {
        // Noted before the key is overwritten: a first key has no key files on sites that would
        // need changing, so it brings no warning.
        const bool replacing = !key.empty();
        key = newIndexNowKey();
        // Stored before it is printed or written to a file, so if writing the key file fails, the
        // new key is in force all the same and a later --write without --new can save it.
        store.writeString(SettingsStore::kSubkey, "IndexNowKey", key);
        if (replacing)
            std::cerr << "The key has changed: every site's key file must now hold the new one.\n";
    }
    if (key.empty()) {
        std::cerr << "IndexNowKey is not set; torvane indexnow key --new makes one.\n";
        return kExitFailed;
    }
    // This covers a stored key as well as a new one, before the key is printed or becomes the name
    // of a file. By the range in the message, a key of 7 characters stops here.
    if (!isValidIndexNowKey(key)) {
        std::cerr << "IndexNowKey is not a valid key (8 to 128 characters of a-z, A-Z, 0-9 and "
                     "-); torvane indexnow key --new makes one.\n";
        return kExitFailed;
    }
    // The key alone goes to standard output, so a script can capture it; the remark about the file
    // goes to standard error.
    std::cout << key << "\n";
    if (folder) {
        const std::filesystem::path file = writeKeyFile(*folder, key);
        std::cerr << "Wrote " << file.string() << ": upload it to the root of each site.\n";
    }
    return kExitOk;
}

// Fetches the key file of each site, and of each site a sitemap lists; exit 0 when every one
// holds the key.
int checkCommand(const CLI::App& command, const std::vector<std::string>& givenSites,
                 const std::vector<std::string>& sitemaps) {
    // Addresses, file names and the endpoints' words are UTF-8 here.
    const Utf8Passage utf8;
    if (givenSites.empty() && sitemaps.empty())
        return usageError(command, "check needs a SITE or --sitemap.");
    const AppSettings settings = SettingsStore().load();
    ConsoleHost host;
    HttpTransport transport(host);
    useStoredProxy(transport, settings);
    // Ctrl-C only makes the transport give up its work. The loops below notice it by asking the
    // host after each fetch, so a new fetch added here needs the same question after it.
    host.onInterrupt([&transport] { transport.abandon(); });
    // Once false this stays false, but the loops go on, so that one run reports every site and
    // sitemap in trouble.
    bool allHold = true;
    // Each site once, however it was written.
    std::vector<std::string> sites, origins;
    const auto add = [&](const std::string& site) {
        const auto address = parseWebAddress(webAddressFromUtf8(site));
        // An address that does not parse stands as its own origin, so it still reaches the check
        // instead of being dropped silently.
        const std::string origin = address ? address->origin() : site;
        if (std::find(origins.begin(), origins.end(), origin) != origins.end())
            return;
        origins.push_back(origin);
        sites.push_back(site);
    };
    for (const std::string& site : givenSites)
        add(site);
    for (const std::string& sitemap : sitemaps) {
        std::vector<std::string> problems;
        try {
            // Problems come back through the last argument beside the sites, so a sitemap read in
            // part still adds what it listed. If the call throws, that sitemap adds no site, but
            // the next one is still read.
            for (const std::string& site : sitesOfSitemap(sitemap, transport, problems))
                add(site);
        } catch (const SitemapError& error) {
            problems.push_back(error.what());
        }
        // Asked before the problems are printed, so that errors caused by abandoning the transport
        // are not shown as faults of the sitemap.
        if (host.interrupted())
            return kExitInterrupted;
        for (const std::string& problem : problems)
            std::cerr << "Error: sitemap " << problem << ".\n";
        // A sitemap with a problem fails the command even when each site that was checked holds
        // the key, since sites may be missing from the list.
        allHold = allHold && problems.empty();
    }
    for (const std::string& site : sites) {
        // The key settings are derived from the stored ones in the same way as in submitCommand,
        // so a check and a submission work from the same key.
        const KeyFileCheck check =
            checkKeyFile(transport, site, IndexNowKeySettings::from(settings));
        if (host.interrupted())
            return kExitInterrupted;
        (check.ok() ? std::cout : std::cerr) << check.message << ".\n";
        allHold = allHold && check.ok();
    }
    return allHold ? kExitOk : kExitFailed;
}

// POST lines and the summary are the command's output; everything else is a remark. With --json
// the POSTs are kept for the document instead, and the summary line is a remark too.
class ConsoleIndexNowView : public IndexNowView {
public:
    ConsoleIndexNowView(bool verbose, bool json) : verbose_(verbose), json_(json) {}
    // Details go to standard error, so --verbose can be combined with --json without spoiling the
    // document.
    void detail(const std::string& text) override {
        if (verbose_)
            std::cerr << text << std::endl;
    }
    // Without --json nothing is kept, because recorded prints the line. With it, this call must
    // come before the recorded call for the same POST, which relies on the flag set here.
    void posted(const IndexNowPost& post) override {
        if (!json_)
            return;
        postLine_ = true;
        // The engine's name is stored windows-1252 text and goes through jsonText; the host and
        // the endpoint's words are UTF-8 and go through jsonUtf8. Swapping the two would garble
        // accented letters. A status of 0 becomes null, while 200 stays 200. The time is that of
        // this call, not of the request's start.
        posts_.push_back({{"engine", jsonText(post.engine)},
                          {"host", jsonUtf8(post.host)},
                          {"urls", post.urls},
                          {"outcome", post.received ? "received" : "failed"},
                          {"statusCode", post.status ? Json(post.status) : nullptr},
                          {"status", jsonUtf8(post.message)},
                          {"endpointReason", jsonUtf8(post.endpointReason)},
                          {"time", jsonTime(std::chrono::system_clock::now())}});
    }
    // With --json the flag is read and cleared in one step. Example: after a posted call the first
    // line is dropped, as the document has it already, and the summary line that follows finds the
    // flag false and goes to standard error. Without --json each line is flushed at once, so it
    // shows even through a pipe.
    void recorded(const std::string& line) override {
        if (!json_)
            std::cout << line << std::endl;
        else if (!std::exchange(postLine_, false))
            std::cerr << line << std::endl;
    }
    void notice(const std::string& text) override { std::cerr << text << std::endl; }
    void progress(int, int) override {}
    AdviceFor adviceFor() const override { return AdviceFor::CommandLine; }

    // Meant for after the run, when the list is complete. The outer "posts" is the list of POSTs,
    // the one inside "summary" their count.
    Json document(const IndexNowSummary& summary) const {
        return {{"posts", posts_},
                {"summary",
                 {{"posts", summary.posts},
                  {"received", summary.received},
                  {"failed", summary.failed},
                  {"urls", summary.urls},
                  {"hosts", summary.hosts},
                  {"skipped", summary.skipped},
                  {"sitemapErrors", summary.sitemapErrors},
                  {"sitemapsCut", summary.sitemapsCut},
                  {"outsideKeyFolder", summary.outsideKeyFolder},
                  {"cancelled", summary.cancelled}}}};
    }

private:
    bool verbose_;
    bool json_;
    bool postLine_ = false; // the next recorded line is the POST just kept
    // Starts as an array, not the default null, so a run without a POST prints an empty list.
    Json posts_ = Json::array();
};

// Holds the command line as the parser leaves it; submitCommand turns it into an IndexNowJob. The
// vectors gather the values of repeated options.
struct SubmitOptions {
    std::vector<std::string> urls;
    std::vector<std::string> sitemaps;
    std::vector<std::string> engines; // each --engines NAME,NAME...
    bool verbose = false;
    bool checkKeys = false;
    std::optional<std::string> profile;
    bool json = false;
};

// Builds the job, checks it and runs it. Whatever can be a usage error is settled before the
// submitter exists, so exit code 2 means that nothing was sent.
int submitCommand(const CLI::App& command, const SubmitOptions& options) {
    // Addresses, file names and the endpoints' words are UTF-8 here.
    const Utf8Passage utf8;
    IndexNowJob job;
    job.urls = options.urls;
    job.sitemaps = options.sitemaps;
    job.checkKeys = options.checkKeys;
    std::vector<std::string> engineNames;
    // The option may be repeated and each value may be a list: --engines A,B --engines C gives A,
    // B, C. Without the option the list stays empty and indexNowEngines settles the default.
    for (const std::string& list : options.engines)
        for (std::string& name : splitNames(list))
            engineNames.push_back(std::move(name));
    if (options.profile) {
        const std::optional<SiteRecord> site = siteOfCommand(command, options.profile);
        if (!site)
            return kExitUsage;
        // Addresses given here are the terminal's UTF-8; the saved one is the files' code page.
        job.urls.push_back(utf8FromWindows1252(site->url));
    }
    // Tested after the profile's address was added, so --profile alone is enough.
    if (job.urls.empty() && job.sitemaps.empty())
        return usageError(command, "submit needs --url with page addresses, --sitemap with "
                                   "sitemaps, or --profile with a saved site.");
    // One bad address refuses the whole command, the profile's included. Addresses inside sitemaps
    // are not covered, since no sitemap has been read yet.
    for (const std::string& url : job.urls)
        if (!parseWebAddress(webAddressFromUtf8(url)))
            return usageError(command, "'" + url + "' is not an http or https address.");

    if (dataMissing())
        return kExitFailed;
    const std::filesystem::path baseDir = baseDirectory();
    try {
        job.engines = indexNowEngines(baseDir, engineNames);
    } catch (const NotAnIndexNowEngine& notOne) {
        return usageError(command, notOne.what());
    }
    // Worked out from the chosen engines, so it has to follow the lookup above.
    job.fallback = indexNowFallback(baseDir, job.engines);

    const AppSettings settings = SettingsStore().load();
    job.keys = IndexNowKeySettings::from(settings);
    job.parallelRequests = parallelRequests(settings);
    try {
        // An unusable key ends the command before any request. The exit code is 1 and not 2,
        // because the fault lies in the settings and not in the command line.
        requireUsableKey(job.keys.key);
    } catch (const IndexNowRefusal& refusal) {
        std::cerr << refusal.what() << ".\n";
        return kExitFailed;
    }

    // The host and the view are declared before the submitter that is given both, so they are
    // destroyed after it.
    ConsoleHost host;
    ConsoleIndexNowView view(options.verbose, options.json);
    IndexNowSubmitter submitter(host, view);
    submitter.setProxy(settings.proxyServer,
                       parseStoredNumber(settings.proxyPort).value_or(kDefaultProxyPort));
    host.onInterrupt([&submitter] { submitter.cancel(); });
    const IndexNowSummary summary = submitter.run(job);
    // Printed before the exit code is chosen, so a cancelled run leaves its document too, with the
    // POSTs kept so far.
    if (options.json)
        printJson(view.document(summary));
    // Both are asked: a Ctrl-C that comes too late to cancel the run leaves summary.cancelled
    // false, and the exit code then tells how the POSTs went.
    if (summary.cancelled && host.interrupted())
        return kExitInterrupted;
    return summary.allReceived() ? kExitOk : kExitFailed;
}

void defineKey(CLI::App& indexnow) {
    CLI::App& command = addSubcommand(
        indexnow,
        {"key", "Prints, makes or writes the IndexNow key", "indexnow key [--new] [--write DIR]",
         "Prints the IndexNow key (the setting IndexNowKey). --new makes and stores a new\n"
         "one first; --write saves the key file KEY.txt into DIR, to be uploaded to the\n"
         "root of each site.",
         "0  the key was printed (and written)\n"
         "1  there is no valid key, or the file could not be written\n"
         "2  a wrong command line",
         "indexnow key --new --write ."});
    // folder stays unset without --write, and keyCommand then only prints the key.
    struct KeyOptions {
        bool makeNew = false;
        std::optional<std::string> folder;
    };
    // Shared with the callback, which runs after this function has returned; a plain local would
    // be gone by then.
    auto options = std::make_shared<KeyOptions>();
    command.add_flag("--new", options->makeNew, "Make and store a new key first");
    keptAsTyped(
        command.add_option("--write", options->folder, "Save the key file KEY.txt into DIR")
            ->type_name("DIR"));
    runs(command, [options] { return keyCommand(options->makeNew, options->folder); });
}

void defineCheck(CLI::App& indexnow) {
    CLI::App& command = addSubcommand(
        indexnow,
        {"check", "Checks sites' IndexNow key files",
         "indexnow check [SITE...] [--sitemap FILE_OR_URL...]",
         "Fetches the key file the engines will look for when each SITE is submitted, and\n"
         "that of each site a sitemap lists (each once), and says whether it holds the\n"
         "key. A key file behind a redirect is reported as such: engines do not follow it.",
         "0  every key file holds the key\n"
         "1  one does not, or cannot be fetched, or a sitemap cannot be read (the reason\n"
         "   is printed)\n"
         "2  a wrong command line\n"
         "130  Ctrl-C",
         "indexnow check https://www.example.com/"});
    struct CheckOptions {
        std::vector<std::string> sites;
        std::vector<std::string> sitemaps;
    };
    auto options = std::make_shared<CheckOptions>();
    keptAsTyped(command.add_option("SITE", options->sites, "Sites' addresses"));
    keptAsTyped(
        command.add_option("--sitemap", options->sitemaps, "Check every site this sitemap lists")
            ->type_name("FILE|URL"));
    // The command is captured along with the options because checkCommand needs it for its usage
    // error; neither SITE nor --sitemap is required here, as one of them is enough.
    runs(command,
         [&command, options] { return checkCommand(command, options->sites, options->sitemaps); });
}

void defineSubmit(CLI::App& indexnow) {
    CLI::App& command = addSubcommand(
        indexnow, {"submit", "Submits URLs or sitemaps over IndexNow",
                   "indexnow submit (--url URL... | --sitemap FILE_OR_URL...)\n"
                   "                [--profile NAME] [--engines NAME,...] [--check-keys]\n"
                   "                [--verbose] [--json]",
                   "Sends the URLs given, or those of sitemaps (files or addresses: XML, RSS 2.0,\n"
                   "Atom or text, plain or gzip; an index is followed one level; a sitemap read\n"
                   "from an address speaks only for its own folder), grouped by host in POSTs of\n"
                   "at most 10,000 URLs, to the shared IndexNow endpoint (or to the engines\n"
                   "named), and prints one line per POST and a summary. A 429 answer is retried\n"
                   "up to 3 times after its Retry-After (at most 10 minutes).",
                   "0  every POST was received\n"
                   "1  a POST failed, a sitemap could not be read whole, or nothing was left to\n"
                   "   submit\n"
                   "2  a wrong command line, or no saved profile of the --profile name\n"
                   "130  Ctrl-C",
                   "indexnow submit --sitemap https://www.example.com/sitemap.xml"});
    auto options = std::make_shared<SubmitOptions>();
    keptAsTyped(
        command.add_option("--url", options->urls, "Page addresses to submit")->type_name("URL"));
    keptAsTyped(command.add_option("--sitemap", options->sitemaps, "Sitemap files or addresses")
                    ->type_name("FILE|URL"));
    // Extra arguments are turned off so that each --engines takes a single value. A vector option
    // would otherwise also take the words that follow it, as --url does with several addresses.
    command
        .add_option("--engines", options->engines,
                    "IndexNow engines to send to; default: the\n"
                    "shared endpoint, IndexNow")
        ->type_name("NAME,...")
        ->allow_extra_args(false);
    command
        .add_option("--profile", options->profile,
                    "Also submit the address of the saved site\n"
                    "NAME")
        ->type_name("NAME");
    command.add_flag("--check-keys", options->checkKeys,
                     "Check each site's key file first and send\n"
                     "nothing of a site whose file is missing or wrong");
    command.add_flag("--verbose", options->verbose,
                     "Also tell what each sitemap was read as\n"
                     "(XML, RSS, Atom or text; gzip) and its entries");
    command.add_flag("--json", options->json,
                     "Print one JSON document of the POSTs and the\n"
                     "summary (README, JSON output) instead of lines");
    runs(command, [&command, options] { return submitCommand(command, *options); });
}

void define(CLI::App& command) {
    defineKey(command);
    defineCheck(command);
    defineSubmit(command);
    // The command does nothing by itself, so naming no subcommand is answered as a usage error.
    runs(command, [&command] { return usageError(command, "say key, check or submit."); });
}

const CommandRegistration registration{{
    {"indexnow", "IndexNow: the key, its file on a site, submissions",
     "indexnow key [--new] [--write DIR]\n"
     "indexnow check [SITE...] [--sitemap FILE_OR_URL...]\n"
     "indexnow submit (--url URL... | --sitemap FILE_OR_URL...)\n"
     "                [--profile NAME] [--engines NAME,...] [--check-keys]\n"
     "                [--verbose] [--json]",
     "The IndexNow key, its file on a site, and submissions of URLs and sitemaps.\n"
     "torvane help indexnow SUBCOMMAND tells more of each.",
     "0  done\n1  failed (see each subcommand)\n2  a wrong command line\n130  Ctrl-C",
     "indexnow submit --url https://www.example.com/"},
    define,
}};

} // namespace

} // namespace torvane::app
