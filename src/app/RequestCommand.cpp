/*
 * Builds the request a submission would make for one engine and one site, and prints its parts
 * without sending it. runRequest checks the engine name, the data and the site in that order, then
 * leaves the work to buildrequest. An exception and a refusal both end in a message on standard
 * error and kExitFailed before any part is printed, so the output is a whole request or none.
 */
#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ProfileOption.h"
#include "settings/SettingsStore.h"
#include "site/ProfileStore.h"
#include "submit/RequestBuilder.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

struct RequestOptions {
    std::string engine;
    std::optional<std::string> profile;
};

// Prints the request the submission run would send ENGINE for a saved site: a tool for people
// who write definition files. Nothing is sent and nothing is written.
int runRequest(const CLI::App& command, const RequestOptions& options) {
    // ENGINE is not marked as required in define, so a missing one arrives here as an empty
    // string.
    if (options.engine.empty())
        return usageError(command, "no engine given.");
    const std::string& engine = options.engine;
    const std::optional<std::string>& profile = options.profile;
    if (dataMissing())
        return kExitFailed;
    const std::filesystem::path baseDir = baseDirectory();
    // For an unknown profile the message is already out, and only the usage exit code remains to
    // be returned.
    std::optional<SiteRecord> chosen = siteOfCommand(command, profile);
    if (!chosen)
        return kExitUsage;
    SiteRecord& site = *chosen;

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
    // A refusal does not arrive as an exception: the request comes back with its reason filled in.
    // The reason is set into a sentence that adds its own full stop.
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

void define(CLI::App& command) {
    // The callback's copy of this pointer keeps the fields alive until CLI11 has parsed into them
    // and the command has run.
    auto options = std::make_shared<RequestOptions>();
    command.add_option("ENGINE", options->engine, "The engine, as named in data/ENGINE.tvx");
    addProfileOption(command, options->profile);
    runs(command, [&command, options] { return runRequest(command, *options); });
}

const CommandRegistration registration({
    {"request", "Prints the request a submission would send an engine",
     "request ENGINE [--profile NAME]",
     "Prints the request a submission would send ENGINE for the saved profile NAME\n"
     "(without --profile: the current site): method, address, body and engine\n"
     "address. Nothing is sent and nothing is written.",
     "0  the request was printed\n"
     "1  no data file for the engine, no site address, or a definition that\n"
     "   cannot be read (the message says which)\n"
     "2  a wrong command line, or no saved profile of that name",
     "request IndexNow --profile Example"},
    define,
});

} // namespace

} // namespace torvane::app
