// torvane page: the Page Builder tab's Generate, headless, from the current site.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/ProfileOption.h"
#include "app/TerminalOutput.h"
#include "pagebuilder/EntryPage.h"
#include "pagebuilder/ModernPage.h"
#include "settings/SettingsStore.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

// Writes a page for one site to a file, either the entry page or the modern HTML5 one. define
// binds the options, and runPage fills an EntryPage from the chosen site, lays the given link and
// image over it, asks whether the page must be refused, and only then writes. --modern selects the
// fill, the refusal test and the writer, and these three choices have to agree.
struct PageOptions {
    std::optional<std::string> out;
    std::optional<std::string> link;
    std::optional<std::string> image;
    bool forward = false;
    bool noForward = false;
    bool modern = false;
    std::optional<std::string> profile;
};

int runPage(const CLI::App& command, const PageOptions& options) {
    const std::optional<std::string>& out = options.out;
    const std::optional<std::string>& link = options.link;
    const std::optional<std::string>& image = options.image;
    // Has three states: unset when neither flag is given, otherwise the choice made. Example:
    // --no-forward gives false, which wins over a stored true. The parser refuses both flags
    // together, so options.forward alone tells which one it was.
    std::optional<bool> forward;
    if (options.forward || options.noForward)
        forward = options.forward;
    // The option is not marked as required, so its absence is caught here, together with an empty
    // file name.
    if (!out || out->empty())
        return usageError(command, "--out names the file to write.");

    // The fields as entering the tab leaves them: filled from the current site, the link and the
    // image as given, the forwarding as stored unless chosen here.
    const std::optional<SiteRecord> chosen = siteOfCommand(command, options.profile);
    if (!chosen)
        return kExitUsage;
    const SiteRecord& site = *chosen;
    EntryPage page;
    if (options.modern)
        fillModernPageFromSite(page, site);
    else
        page.fillFromSite(site);
    // Set after the fill, so a given value replaces the filled one, even when it is empty; without
    // the option the filled value stays.
    if (link)
        page.link = *link;
    if (image)
        page.image = *image;
    // The settings are loaded only when neither --modern nor a forwarding flag has decided the
    // matter.
    page.forward = !options.modern && (forward ? *forward : SettingsStore().load().pbForward);

    // The refusal holds the message to print and is empty when the page may be written. It is
    // asked before a writer is called, so a refused page leaves an existing FILE as it was.
    if (const auto refusal = options.modern ? modernPageRefusal(page) : entryPageRefusal(page)) {
        std::cerr << *refusal << "\n";
        return kExitFailed;
    }
    // The writers report failure by throwing; it ends with the same exit code as a refusal, and
    // the success message below is skipped.
    try {
        if (options.modern)
            writeModernPage(*out, page, site);
        else
            writeEntryPage(*out, page);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return kExitFailed;
    }
    std::cout << entryPageWrittenMessage(shownPath(*out)) << "\n";
    return kExitOk;
}

void define(CLI::App& command) {
    // Shared with the callback, because parsing and running happen after this function has
    // returned.
    auto options = std::make_shared<PageOptions>();
    keptAsTyped(
        command.add_option("--out", options->out, "The page file to write")->type_name("FILE"));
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
    // The parser itself rejects the two flags together, which runPage relies on when it reads the
    // choice.
    forward->excludes(noForward);
    // The modern page never forwards by script: a visible link takes the visitor on.
    CLI::Option* modern = command.add_flag("--modern", options->modern,
                                           "The modern page: HTML5 in UTF-8, canonical link,\n"
                                           "Open Graph, JSON-LD, keywords as a visible list");
    modern->excludes(forward)->excludes(noForward);
    addProfileOption(command, options->profile);
    runs(command, [&command, options] { return runPage(command, *options); });
}

// Built during static initialisation, handing over the help texts together with define.
const CommandRegistration registration({
    {"page", "Writes the entry page for the current site",
     "page --out FILE [--link URL] [--image NAME]\n"
     "     [--forward | --no-forward | --modern] [--profile NAME]",
     "Writes the entry page for the current site (the last site the window saved, or\n"
     "the one torvane site use chose), or for the saved site --profile names, to\n"
     "FILE, as the Page Builder tab's Generate does: title, description (the site's\n"
     "title) and keywords 1 to 16 from the site, the home page it links to, an image,\n"
     "and auto-forwarding. With --modern it writes the modern page instead: valid\n"
     "HTML5 in UTF-8 with the site's own description, a canonical link and Open Graph\n"
     "tags for the home page (a full http:// or https:// address), JSON-LD from the\n"
     "site's company and contact details, the keywords as a visible list and a\n"
     "visible link to the site.",
     "0  the page was written\n"
     "1  refused (no title, no home page) or not written\n"
     "2  a wrong command line, or no saved profile of the --profile name",
     "page --out index.html --link https://www.example.com/"},
    define,
});

} // namespace

} // namespace torvane::app
