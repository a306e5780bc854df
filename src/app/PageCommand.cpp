// torvane page: the Page Builder tab's Generate, headless, from the current site.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "pagebuilder/EntryPage.h"
#include "settings/SettingsStore.h"
#include "site/ProfileStore.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

struct PageOptions {
    std::optional<std::string> out;
    std::optional<std::string> link;
    std::optional<std::string> image;
    bool forward = false;
    bool noForward = false;
};

int runPage(const CLI::App& command, const PageOptions& options) {
    const std::optional<std::string>& out = options.out;
    const std::optional<std::string>& link = options.link;
    const std::optional<std::string>& image = options.image;
    std::optional<bool> forward;
    if (options.forward || options.noForward)
        forward = options.forward;
    if (!out || out->empty())
        return usageError(command, "--out names the file to write.");

    // The fields as entering the tab leaves them: filled from the current site, the link and the
    // image as given, the forwarding as stored unless chosen here.
    EntryPage page;
    page.fillFromSite(ProfileStore(baseDirectory()).readLastSite());
    if (link)
        page.link = *link;
    if (image)
        page.image = *image;
    page.forward = forward ? *forward : SettingsStore().load().pbForward;

    if (const auto refusal = entryPageRefusal(page)) {
        std::cerr << *refusal << "\n";
        return kExitFailed;
    }
    try {
        writeEntryPage(*out, page);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return kExitFailed;
    }
    std::cout << entryPageWrittenMessage(*out) << "\n";
    return kExitOk;
}

void define(CLI::App& command) {
    auto options = std::make_shared<PageOptions>();
    command.add_option("--out", options->out, "The page file to write")->type_name("FILE");
    command
        .add_option("--link", options->link,
                    "The home page it links to; default: the\n"
                    "tab's \"http://\", which is refused")
        ->type_name("URL");
    command.add_option("--image", options->image, "The image the page shows; default: none")
        ->type_name("NAME");
    CLI::Option* forward =
        command.add_flag("--forward", options->forward, "Forward visitors by script");
    CLI::Option* noForward = command.add_flag("--no-forward", options->noForward,
                                              "Do not forward; default for both: the\n"
                                              "stored PBForward setting");
    forward->excludes(noForward);
    runs(command, [&command, options] { return runPage(command, *options); });
}

const CommandRegistration registration({
    {"page", "Writes the entry page for the current site",
     "page --out FILE [--link URL] [--image NAME] [--forward | --no-forward]",
     "Writes the entry page for the current site (the last site the window saved) to\n"
     "FILE, as the Page Builder tab's Generate does: title, description (the site's\n"
     "title) and keywords 1 to 16 from the site, the home page it links to, an image,\n"
     "and auto-forwarding.",
     "0  the page was written\n"
     "1  refused (no title, no home page) or not written\n"
     "2  a wrong command line",
     "page --out index.html --link https://www.example.com/"},
    define,
});

} // namespace

} // namespace torvane::app
