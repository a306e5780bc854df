#pragma once

namespace CLI {
class App;
}

namespace torvane::app {

// `torvane rank history`: the stored results of the rank checks.
void defineRankHistory(CLI::App& rank);

} // namespace torvane::app
