// torvane indexnow: the IndexNow key, its file on a site, and submissions of URLs and sitemaps.

#include "app/Command.h"
#include "app/ConsoleHost.h"
#include "indexnow/IndexNowKey.h"
#include "indexnow/KeyFileCheck.h"
#include "settings/SettingsStore.h"
#include "submit/HttpTransport.h"

#include <filesystem>
#include <iostream>

namespace torvane::app {

namespace {

constexpr const char* kUsage = "indexnow key [--new] [--write DIR]\n"
                               "  torvane indexnow check SITE";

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
        return 130;
    (check.ok() ? std::cout : std::cerr) << check.message << ".\n";
    return check.ok() ? kExitOk : kExitFailed;
}

int runIndexNow(const std::vector<std::string>& args) {
    if (args.empty())
        return usageError("say key or check.");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "key")
        return keyCommand(rest);
    if (args[0] == "check")
        return checkCommand(rest);
    return usageError("unknown subcommand '" + args[0] + "'.");
}

const CommandRegistration registration{{
    "indexnow",
    kUsage,
    "key: prints the IndexNow key (the setting IndexNowKey); --new makes and stores a\n"
    "new one; --write DIR saves the key file KEY.txt into DIR for upload to the site.\n"
    "check: fetches the key file the engines will look for when SITE is submitted and\n"
    "says whether it holds the key (exit 0) or not (exit 1, with the reason).",
    runIndexNow,
}};

} // namespace

} // namespace torvane::app
