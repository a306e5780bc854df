#pragma once

#include <filesystem>

namespace torvane::ui {

class TForm1;
class Tsplashfrm;

// Starts the application window on a base directory; returns the
// process exit code.
int launch(int argc, char** argv, const std::filesystem::path& baseDir);

// The main window's start-up work while the splash is up: its messages appear over the splash.
// Returns once the splash has had its time; messages then belong to the main window again.
void startUp(TForm1& form, Tsplashfrm& splash);

} // namespace torvane::ui
