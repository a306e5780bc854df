// torvane indexnow: the IndexNow key, its file on a site, and submissions of URLs and sitemaps.

#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "indexnow/IndexNowKey.h"
#include "indexnow/IndexNowSubmitter.h"
#include "indexnow/KeyFileCheck.h"
#include "indexnow/WebAddress.h"
#include "net/HttpTransport.h"
#include "settings/SettingsStore.h"

#include <filesystem>
#include <iostream>

namespace torvane::app {

namespace {

constexpr const char* kUsage =
    "indexnow key [--new] [--write DIR]\n"
    "  torvane indexnow check SITE\n"
    "  torvane indexnow submit (--url URL... | --sitemap FILE_OR_URL...) [--engines NAME,...]\n"
    "                          [--verbose]";
constexpr int kExitInterrupted = 130;

int usageError(const std::string& text) {
    std::cerr << "torvane indexnow: " << text << "\nUsage: torvane " << kUsage << "\n";
    return kExitUsage;
}

void useStoredProxy(HttpTransport& transport, const AppSettings& settings) {
    transport.setProxy(settings.proxyServer,
                       parseStoredNumber(settings.proxyPort).value_or(kDefaultProxyPort));
}

// Prints the key; --new makes and stores a new one first; --write saves its key file.
int keyCommand(const std::vector<std::string>& args) {
    bool makeNew = false;
    std::optional<std::filesystem::path> folder;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--new")
            makeNew = true;
        else if (args[i] == "--write" && i + 1 < args.size())
            folder = args[++i];
        else
            return usageError("unexpected argument '" + args[i] + "'.");
    }
    SettingsStore store;
    std::string key = store.load().indexNowKey;
    if (makeNew) {
        const bool replacing = !key.empty();
        key = newIndexNowKey();
        store.writeString(SettingsStore::kSubkey, "IndexNowKey", key);
        if (replacing)
            std::cerr << "The key has changed: every site's key file must now hold the new one.\n";
    }
    if (key.empty()) {
        std::cerr << "IndexNowKey is not set; torvane indexnow key --new makes one.\n";
        return kExitFailed;
    }
    if (!isValidIndexNowKey(key)) {
        std::cerr << "IndexNowKey is not a valid key (8 to 128 characters of a-z, A-Z, 0-9 and "
                     "-); torvane indexnow key --new makes one.\n";
        return kExitFailed;
    }
    std::cout << key << "\n";
    if (folder) {
        const std::filesystem::path file = writeKeyFile(*folder, key);
        std::cerr << "Wrote " << file.string() << ": upload it to the root of each site.\n";
    }
    return kExitOk;
}

// Fetches the site's key file; exit 0 when it holds the key.
int checkCommand(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usageError("check takes one site address.");
    const AppSettings settings = SettingsStore().load();
    ConsoleHost host;
    HttpTransport transport(host);
    useStoredProxy(transport, settings);
    host.onInterrupt([&transport] { transport.abandon(); });
    const KeyFileCheck check =
        checkKeyFile(transport, args[0], IndexNowKeySettings::from(settings));
    if (host.interrupted())
        return kExitInterrupted;
    (check.ok() ? std::cout : std::cerr) << check.message << ".\n";
    return check.ok() ? kExitOk : kExitFailed;
}

// POST lines and the summary are the command's output; everything else is a remark.
class ConsoleIndexNowView : public IndexNowView {
public:
    explicit ConsoleIndexNowView(bool verbose) : verbose_(verbose) {}
    void detail(const std::string& text) override {
        if (verbose_)
            std::cerr << text << std::endl;
    }
    void recorded(const std::string& line) override { std::cout << line << std::endl; }
    void notice(const std::string& text) override { std::cerr << text << std::endl; }
    void progress(int, int) override {}

private:
    bool verbose_;
};

int submitCommand(const std::vector<std::string>& args) {
    IndexNowJob job;
    std::vector<std::string> engineNames;
    std::vector<std::string>* list = nullptr; // where the values after --url or --sitemap go
    bool verbose = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--verbose") {
            verbose = true;
        } else if (args[i] == "--url") {
            list = &job.urls;
        } else if (args[i] == "--sitemap") {
            list = &job.sitemaps;
        } else if (args[i] == "--engines" && i + 1 < args.size()) {
            for (std::string& name : splitNames(args[++i]))
                engineNames.push_back(std::move(name));
            list = nullptr;
        } else if (list && !args[i].starts_with("--")) {
            list->push_back(args[i]);
        } else {
            return usageError("unexpected argument '" + args[i] + "'.");
        }
    }
    if (job.urls.empty() && job.sitemaps.empty())
        return usageError("submit needs --url with page addresses or --sitemap with sitemaps.");
    for (const std::string& url : job.urls)
        if (!parseWebAddress(webAddressFromUtf8(url)))
            return usageError("'" + url + "' is not an http or https address.");

    const std::filesystem::path baseDir = std::filesystem::current_path();
    try {
        job.engines = indexNowEngines(baseDir, engineNames);
    } catch (const NotAnIndexNowEngine& notOne) {
        return usageError(notOne.what());
    }
    job.fallback = indexNowFallback(baseDir, job.engines);

    const AppSettings settings = SettingsStore().load();
    job.keys = IndexNowKeySettings::from(settings);
    try {
        requireUsableKey(job.keys.key);
    } catch (const IndexNowRefusal& refusal) {
        std::cerr << refusal.what() << ".\n";
        return kExitFailed;
    }

    ConsoleHost host;
    ConsoleIndexNowView view(verbose);
    IndexNowSubmitter submitter(host, view);
    submitter.setProxy(settings.proxyServer,
                       parseStoredNumber(settings.proxyPort).value_or(kDefaultProxyPort));
    host.onInterrupt([&submitter] { submitter.cancel(); });
    const IndexNowSummary summary = submitter.run(job);
    if (summary.cancelled && host.interrupted())
        return kExitInterrupted;
    return summary.allReceived() ? kExitOk : kExitFailed;
}

int runIndexNow(const std::vector<std::string>& args) {
    if (args.empty())
        return usageError("say key, check or submit.");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "key")
        return keyCommand(rest);
    if (args[0] == "check")
        return checkCommand(rest);
    if (args[0] == "submit")
        return submitCommand(rest);
    return usageError("unknown subcommand '" + args[0] + "'.");
}

const CommandRegistration registration{{
    "indexnow",
    kUsage,
    "key: prints the IndexNow key (the setting IndexNowKey); --new makes and stores a\n"
    "new one; --write DIR saves the key file KEY.txt into DIR for upload to the site.\n"
    "check: fetches the key file the engines will look for when SITE is submitted and\n"
    "says whether it holds the key (exit 0) or not (exit 1, with the reason).\n"
    "submit: sends the URLs given, or those of sitemaps (files or addresses: XML, RSS\n"
    "2.0, Atom or text, plain or gzip; an index is followed one level; a sitemap read\n"
    "from an address speaks only for its own folder), grouped by host in POSTs of at\n"
    "most 10,000 URLs, to the shared IndexNow endpoint (or to the engines named), and\n"
    "prints one line per POST and a summary; --verbose also tells what each sitemap\n"
    "was read as. A 429 answer is retried up to 3 times after its Retry-After (at most\n"
    "10 minutes). Exit 0 when every POST was received, 1 when one failed or a sitemap\n"
    "could not be read whole, 2 for a usage error, 130 on Ctrl-C.",
    runIndexNow,
}};

} // namespace

} // namespace torvane::app
