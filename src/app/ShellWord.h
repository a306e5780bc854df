#pragma once

#include <string>

namespace torvane::app {

// A word for sh: bare when it holds only characters sh takes literally, otherwise in single
// quotes, an inner quote closed, escaped and reopened. For the commands Torvane prints for the
// user to run, and for the crontab line.
std::string shellWord(const std::string& word);

} // namespace torvane::app
