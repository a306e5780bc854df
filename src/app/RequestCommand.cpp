#include "app/Command.h"
#include "settings/SettingsStore.h"
#include "site/IniFile.h"
#include "site/ProfileStore.h"
#include "submit/RequestBuilder.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

int usageError(const std::string& text) {
    std::cerr << "torvane request: " << text
              << "\nUsage: torvane request ENGINE [--profile NAME]\n";
    return kExitUsage;
}

// Prints the request the submission run would send ENGINE for a saved site: a tool for people
// who write definition files. Nothing is sent and nothing is written.
int runRequest(const std::vector<std::string>& args) {
    std::string engine;
    std::optional<std::string> profile;
    bool haveEngine = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--profile") {
            if (i + 1 >= args.size())
                return usageError("--profile needs a profile name.");
            profile = args[++i];
        } else if (!haveEngine) {
            engine = args[i];
            haveEngine = true;
        } else {
            return usageError("unexpected argument '" + args[i] + "'.");
        }
    }
    if (!haveEngine)
        return usageError("no engine given.");

    const std::filesystem::path baseDir = std::filesystem::current_path();
    const ProfileStore store(baseDir);
    SiteRecord site;
    if (profile) {
        if (!IniFile(store.file(ProfileStore::kProfilesFile)).hasSection(*profile)) {
            std::cerr << "No saved profile named " << *profile << ".\n";
            return kExitFailed;
        }
        site = store.readprofile(*profile).record;
    } else {
        site = store.readLastSite();
    }

    SubmissionRun run;
    SubmissionRequest request;
    try {
        request = buildrequest(baseDir, engine, site, run,
                               IndexNowKeySettings::from(SettingsStore().load()));
    } catch (const EmptySiteAddress&) {
        std::cerr << "The site has no address: nothing to submit.\n";
        return kExitFailed;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return kExitFailed;
    }
    if (!request.refusal.empty()) {
        std::cerr << "Nothing would be sent: " << request.refusal << ".\n";
        return kExitFailed;
    }
    std::cout << "method: " << request.method << "\n"
              << "address: " << request.address << "\n"
              << "body: " << request.body << "\n"
              << "engine address: " << request.engineAddress << "\n";
    return kExitOk;
}

const CommandRegistration registration({
    "request",
    "request ENGINE [--profile NAME]",
    "print the request a submission would send ENGINE for the saved profile NAME\n"
    "(without --profile: the last site); nothing is sent",
    runRequest,
});

} // namespace

} // namespace torvane::app
