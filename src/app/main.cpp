#include "app/Command.h"
#include "app/TerminalOutput.h"
#include "net/CurlWait.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#ifdef TORVANE_HAS_UI
#include "ui/main/Launch.h"
#endif

using namespace torvane;
using namespace torvane::app;

namespace {

void printHelp(std::ostream& out) {
    out << "Torvane " TORVANE_VERSION " - submits web sites to search engines and directories.\n\n"
           "Usage:\n"
           "  torvane                 open the window\n"
           "  torvane COMMAND [ARGS]  work headless in the base directory (the current directory)\n"
           "  torvane --help          show this text\n"
           "  torvane --version       show the version\n\n"
           "Commands:\n";
    auto sorted = commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const Command& command : sorted) {
        out << "  torvane " << command.usage << "\n";
        std::string summary = command.summary;
        size_t start = 0;
        while (start < summary.size()) {
            size_t end = summary.find('\n', start);
            if (end == std::string::npos)
                end = summary.size();
            out << "      " << summary.substr(start, end - start) << "\n";
            start = end + 1;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
#ifdef TORVANE_HAS_UI
        return torvane::ui::launch(argc, argv);
#else
        std::cerr << "torvane: this build has no window; see torvane --help for the commands.\n";
        return kExitUsage;
#endif
    }
    escapeControlBytesOnOutput();
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        printHelp(std::cout);
        return kExitOk;
    }
    if (first == "--version") {
        std::cout << "Torvane " TORVANE_VERSION "\n";
        return kExitOk;
    }
    for (const Command& command : commands()) {
        if (command.name == first) {
            try {
                setTransferLimits(transferLimitsFor(SettingsStore().load()));
                return command.run(std::vector<std::string>(argv + 2, argv + argc));
            } catch (const std::exception& error) {
                std::cerr << error.what() << "\n";
                return kExitFailed;
            }
        }
    }
    std::cerr << "torvane: unknown command '" << first << "'; see torvane --help.\n";
    return kExitUsage;
}
