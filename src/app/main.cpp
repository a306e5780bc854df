/*
 * Starts the program: the raw arguments decide whether output needs escaping, then runCommandLine
 * takes over with a callback that opens the window or, in a build without one, prints a notice and
 * returns the usage exit code.
 */
#include "app/CommandLine.h"
#include "app/TerminalOutput.h"

#include <iostream>
#include <string_view>

#ifdef TORVANE_HAS_UI
#include "ui/main/Launch.h"
#endif

using namespace torvane::app;

int main(int argc, char** argv) {
    // The window shows what it shows; a command's output goes to a terminal or a script.
    const bool window = argc < 2 || (argc == 3 && std::string_view(argv[1]) == "--base-dir") ||
                        std::string_view(argv[1]).starts_with("--base-dir=");
    // This has to come before runCommandLine, since commands print from inside it.
    if (!window)
        escapeControlBytesOnOutput();
    return runCommandLine(argc, argv, [argc, argv](const std::filesystem::path& baseDir) {
#ifdef TORVANE_HAS_UI
        return torvane::ui::launch(argc, argv, baseDir);
#else
        (void)argc;
        (void)argv;
        (void)baseDir;
        std::cerr << "torvane: this build has no window; see torvane --help for the commands.\n";
        return kExitUsage;
#endif
    });
}
