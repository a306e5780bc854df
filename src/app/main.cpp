#include "app/CommandLine.h"
#include "app/TerminalOutput.h"

#include <iostream>

#ifdef TORVANE_HAS_UI
#include "ui/main/Launch.h"
#endif

using namespace torvane::app;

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
    return runCommandLine(argc, argv);
}
