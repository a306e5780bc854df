#pragma once

#include "history/RankHistory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace torvane {

// The positions of the history as an SVG picture: one panel per site and phrase (in the order
// they first occur), each with one line per engine over time. Position 1 is at the top; a point
// stands where the engine found the site, and the line breaks wherever the engine did not find
// it, could not check or was not checked, so no such result is ever drawn as a position. The
// axis carries the check dates, a legend names the engines by colour. Each panel is a
// `<g class="panel">`, each engine's marks a `<g class="engine" data-engine="NAME">` holding one
// `<polyline>` per unbroken run and one `<circle>` per point.
std::string rankChartSvg(const std::vector<RankHistoryRow>& rows);

// The chart of one site and phrase (a "+" in the phrase read as a space, as the check stores it)
// from the history under the base directory; empty when there is no history of it, or the
// history cannot be read.
std::string rankChartFor(const std::filesystem::path& baseDir, const std::string& site,
                         std::string phrase);

// Chart geometry, for the picture's readers (the tests).
struct RankChartLayout {
    static constexpr int kWidth = 720;
    static constexpr int kPanelHeight = 320;
    static constexpr int kLeft = 60;    // the plot's left edge
    static constexpr int kRight = 560;  // its right edge; the legend is beyond
    static constexpr int kTop = 40;     // the plot's top, from the panel's top
    static constexpr int kBottom = 270; // its bottom
};

// The deepest position the vertical axis reaches for a deepest found position: 10, 20, 50, 100,
// 200, 500 or 1000.
int rankChartDepth(int deepestFound);

} // namespace torvane
