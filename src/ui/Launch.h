#pragma once

namespace torvane::ui {

// Starts the application window on the current directory as the base directory; returns the
// process exit code.
int launch(int argc, char** argv);

} // namespace torvane::ui
