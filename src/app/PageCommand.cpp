// torvane page: the Page Builder tab's Generate, headless, from the current site.

#include "app/Command.h"
#include "pagebuilder/EntryPage.h"
#include "settings/SettingsStore.h"
#include "site/ProfileStore.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

namespace {

constexpr const char* kUsage =
    "page --out FILE [--link URL] [--image NAME] [--forward | --no-forward]";

int usageError(const std::string& text) {
    std::cerr << "torvane page: " << text << "\nUsage: torvane " << kUsage << "\n";
    return kExitUsage;
}

int runPage(const std::vector<std::string>& args) {
    std::optional<std::string> out;
    std::optional<std::string> link;
    std::optional<std::string> image;
    std::optional<bool> forward;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--out" && hasValue && !out)
            out = args[++i];
        else if (arg == "--link" && hasValue && !link)
            link = args[++i];
        else if (arg == "--image" && hasValue && !image)
            image = args[++i];
        else if ((arg == "--forward" || arg == "--no-forward") && !forward)
            forward = arg == "--forward";
        else
            return usageError("unexpected or repeated argument '" + arg + "'.");
    }
    if (!out || out->empty())
        return usageError("--out names the file to write.");

    // The fields as entering the tab leaves them: filled from the current site, the link and the
    // image as given, the forwarding as stored unless chosen here.
    EntryPage page;
    page.fillFromSite(ProfileStore(std::filesystem::current_path()).readLastSite());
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

const CommandRegistration registration({
    "page",
    kUsage,
    "Writes the entry page for the current site (the last site the window saved) to\n"
    "FILE, as the Page Builder tab's Generate does: title, description (the site's\n"
    "title) and keywords 1 to 16 from the site, the home page it links to (\"http://\",\n"
    "which is refused, when not given), an image, and auto-forwarding (the stored\n"
    "PBForward setting unless chosen). Exit 0 when written, 1 when refused or not\n"
    "written, 2 for a usage error.",
    runPage,
});

} // namespace

} // namespace torvane::app
