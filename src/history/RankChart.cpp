/*
 * Draws stored rank checks as one SVG text, with a panel for each pair of site and phrase.
 * rankChartFor reads the matching rows from the history file and hands them to rankChartSvg, which
 * groups them, sorts each group by time and has `panel` append it at its own height. Within a
 * panel, each engine gets a line, circles and a legend entry in one colour. The groups hold
 * pointers into the caller's rows, so those rows must not change during the call.
 */
#include "history/RankChart.h"

#include "util/HtmlText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

namespace torvane {

namespace {

using L = RankChartLayout;

constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                    "#9467bd", "#8c564b", "#e377c2", "#17becf"};
constexpr size_t kMostDates = 8; // date labels on one axis

// Seconds since 1970 of a stored time ("2026-12-17T09:30:00Z"); 0 for a text that is none.
long long secondsOf(const std::string& time) {
    // Zeroed first because strptime sets just the fields it parses. timegm then reads them as UTC,
    // so the machine's time zone does not shift the result.
    std::tm tm{};
    if (!strptime(time.c_str(), "%Y-%m-%dT%H:%M:%S", &tm))
        return 0;
    return static_cast<long long>(timegm(&tm));
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// SVG text is XML: the markup characters escaped, and bytes that are not ASCII (the
// windows-1252 text of a phrase) written as their character references.
std::string xmlText(std::string_view text) {
    std::string out;
    // Escaping comes first; done afterwards, it would also escape the "&" of the references added
    // here. Control characters other than tab are dropped, as XML 1.0 forbids most of them.
    for (const char c : htmlEscaped(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t')
            continue;
        if (byte >= 0x80)
            out += "&#" + std::to_string(byte) + ";";
        else
            out += c;
    }
    return out;
}

// `rows` must hold at least one row, since the first time, site and phrase are read unchecked, and
// must be in time order, since the lines join points as they come. `top` is the panel's offset
// from the top of the whole picture.
void panel(std::string& svg, const std::vector<const RankHistoryRow*>& rows, int top) {
    std::vector<std::string> engines;
    std::set<long long> times;
    // Starting at 1 gives a panel without any found position the smallest depth, 10.
    int deepest = 1;
    for (const RankHistoryRow* row : rows) {
        if (std::find(engines.begin(), engines.end(), row->engine) == engines.end())
            engines.push_back(row->engine);
        // Checks that found nothing count too, so the date axis covers them. The set sorts the
        // times and merges equal ones.
        times.insert(secondsOf(row->time));
        if (row->kind == EngineRankResult::Kind::Found)
            deepest = std::max(deepest, row->position);
    }
    const int depth = rankChartDepth(deepest);
    const long long first = *times.begin();
    const long long last = *times.rbegin();
    const auto x = [&](long long t) {
        // With a single time there is no span to divide by, so its points go in the middle.
        if (last == first)
            return (L::kLeft + L::kRight) / 2.0;
        return L::kLeft + static_cast<double>(t - first) / static_cast<double>(last - first) *
                              (L::kRight - L::kLeft);
    };
    const auto y = [&](int position) {
        // Position 1 lies at the top of the axis and `depth` at the bottom; with depth 10,
        // position 4 is (4 - 1) / 9, a third of the way down. The divisor cannot be zero, because
        // rankChartDepth returns at least 10.
        return top + L::kTop +
               static_cast<double>(position - 1) / (depth - 1) * (L::kBottom - L::kTop);
    };

    svg += "<g class=\"panel\">\n";
    svg += "<text x=\"" + std::to_string(L::kLeft) + "\" y=\"" + std::to_string(top + 22) +
           "\" font-weight=\"bold\">" + xmlText(rows.front()->site) + " - " +
           xmlText(rows.front()->phrase) + "</text>\n";
    // Axes: positions down the left, dates along the bottom.
    svg += "<g class=\"axes\" stroke=\"#888\">\n";
    svg += "<line x1=\"" + std::to_string(L::kLeft) + "\" y1=\"" + number(y(1)) + "\" x2=\"" +
           std::to_string(L::kLeft) + "\" y2=\"" + number(y(depth)) + "\"/>\n";
    svg += "<line x1=\"" + std::to_string(L::kLeft) + "\" y1=\"" + number(y(depth)) + "\" x2=\"" +
           std::to_string(L::kRight) + "\" y2=\"" + number(y(depth)) + "\"/>\n";
    svg += "</g>\n";
    for (const int tick : {1, depth / 2, depth})
        svg += "<text class=\"position\" x=\"" + std::to_string(L::kLeft - 6) + "\" y=\"" +
               number(y(tick) + 4) + "\" text-anchor=\"end\">" + std::to_string(tick) + "</text>\n";
    std::vector<long long> dated(times.begin(), times.end());
    // Rounded up so that the labels stay within kMostDates: 8 dates give step 1 and 8 labels, 9
    // give step 2 and 5 labels, 20 give step 3 and 7 labels.
    const size_t step = (dated.size() + kMostDates - 1) / kMostDates;
    for (size_t i = 0; i < dated.size(); i += step) {
        const std::time_t seconds = static_cast<std::time_t>(dated[i]);
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char date[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
        svg += "<text class=\"date\" x=\"" + number(x(dated[i])) + "\" y=\"" +
               number(y(depth) + 18) + "\" text-anchor=\"middle\">" + date + "</text>\n";
    }

    for (size_t e = 0; e < engines.size(); ++e) {
        // Colours repeat after the eighth engine: the ninth has the first one's.
        const std::string colour = kColours[e % std::size(kColours)];
        svg += "<g class=\"engine\" data-engine=\"" + xmlText(engines[e]) + "\" stroke=\"" +
               colour + "\" fill=\"" + colour + "\">\n";
        std::vector<std::pair<double, double>> run;
        std::string circles;
        // Closes the current stretch of found positions. A lone point makes no line and shows as
        // its circle alone.
        const auto endRun = [&] {
            if (run.size() > 1) {
                svg += "<polyline fill=\"none\" stroke-width=\"2\" points=\"";
                for (size_t i = 0; i < run.size(); ++i)
                    svg += (i ? " " : "") + number(run[i].first) + "," + number(run[i].second);
                svg += "\"/>\n";
            }
            run.clear();
        };
        for (const RankHistoryRow* row : rows) {
            if (row->engine != engines[e])
                continue;
            // A check without a usable position breaks the line, so the gap stays visible instead
            // of being bridged.
            if (row->kind != EngineRankResult::Kind::Found || row->position < 1) {
                endRun();
                continue;
            }
            const double px = x(secondsOf(row->time));
            const double py = y(row->position);
            run.emplace_back(px, py);
            circles += "<circle cx=\"" + number(px) + "\" cy=\"" + number(py) + "\" r=\"3\"/>\n";
        }
        endRun();
        // SVG paints in document order, so the circles go after the lines to lie on top of them.
        svg += circles + "</g>\n";
        const int ly = top + L::kTop + static_cast<int>(e) * 18;
        svg += "<g class=\"legend\"><rect x=\"" + std::to_string(L::kRight + 20) + "\" y=\"" +
               std::to_string(ly - 9) + "\" width=\"12\" height=\"4\" fill=\"" + colour +
               "\"/><text x=\"" + std::to_string(L::kRight + 38) + "\" y=\"" +
               std::to_string(ly - 3) + "\">" + xmlText(engines[e]) + "</text></g>\n";
    }
    svg += "</g>\n";
}

} // namespace

std::string rankChartFor(const std::filesystem::path& baseDir, const std::string& site,
                         std::string phrase) {
    // Done before filtering, so "red+shoes" is looked up as "red shoes".
    std::replace(phrase.begin(), phrase.end(), '+', ' ');
    const std::filesystem::path file = RankHistory::fileIn(baseDir);
    std::error_code error;
    // With `error` passed, a failed lookup does not throw; it counts as a missing file and gives
    // no chart.
    if (!std::filesystem::exists(file, error))
        return {};
    try {
        RankHistoryFilter filter;
        filter.site = site;
        filter.phrase = phrase;
        const std::vector<RankHistoryRow> rows = RankHistory(file).rows(filter);
        return rows.empty() ? std::string() : rankChartSvg(rows);
    } catch (const RankHistoryError&) {
        return {}; // the report goes without its chart
    }
}

int rankChartDepth(int deepestFound) {
    // The first step that holds the deepest position wins: 12 gives 20, 50 gives 50, 501 gives
    // 1000.
    for (const int depth : {10, 20, 50, 100, 200, 500})
        if (deepestFound <= depth)
            return depth;
    return 1000;
}

std::string rankChartSvg(const std::vector<RankHistoryRow>& rows) {
    // Panels by site and phrase, in the order they first occur; rows within in time order.
    std::vector<std::pair<std::string, std::string>> order;
    // The map sorts by its key, so `order` separately remembers which pair came first.
    std::map<std::pair<std::string, std::string>, std::vector<const RankHistoryRow*>> groups;
    for (const RankHistoryRow& row : rows) {
        const auto key = std::make_pair(row.site, row.phrase);
        if (!groups.contains(key))
            order.push_back(key);
        groups[key].push_back(&row);
    }
    for (auto& [key, group] : groups)
        std::stable_sort(group.begin(), group.end(),
                         [](const auto* a, const auto* b) { return a->time < b->time; });
    // Even without rows there is one panel's height, which leaves room for the message.
    const int height = std::max<int>(1, static_cast<int>(order.size())) * L::kPanelHeight;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(L::kWidth) + "\" height=\"" + std::to_string(height) +
                      "\" viewBox=\"0 0 " + std::to_string(L::kWidth) + " " +
                      std::to_string(height) +
                      "\" font-family=\"Arial, sans-serif\" font-size=\"12\">\n"
                      "<rect width=\"" +
                      std::to_string(L::kWidth) + "\" height=\"" + std::to_string(height) +
                      "\" fill=\"#ffffff\"/>\n";
    if (order.empty())
        svg += "<text x=\"" + std::to_string(L::kLeft) +
               "\" y=\"40\">No rank check stored yet.</text>\n";
    for (size_t i = 0; i < order.size(); ++i)
        panel(svg, groups[order[i]], static_cast<int>(i) * L::kPanelHeight);
    return svg + "</svg>\n";
}

} // namespace torvane
