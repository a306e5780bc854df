/*
 * Draws rank history rows as SVG and reads the picture back to check where its marks stand. parse
 * runs expat over the text, Reader's callbacks collect points, lines, dates and legend into a
 * Picture, and the tests compare these with places worked out from RankChartLayout. Coordinates
 * are taken as written, with no transform applied, so those of a lower panel must already include
 * its offset.
 */
#include "history/RankChart.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <map>
#include <sstream>

namespace torvane {
namespace {

using Kind = EngineRankResult::Kind;
using L = RankChartLayout;

// What the test reads back from the picture: per engine, its polylines' points and its circles,
// and the texts of the dates and of the legend.
struct Picture {
    std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> lines;
    std::map<std::string, std::vector<std::pair<double, double>>> points;
    std::vector<std::string> dates;
    std::vector<std::string> legend;
    int panels = 0;
};

// State shared by the expat callbacks, which get it as their user data pointer. open and classes
// grow and shrink together, one entry per element, so classes also tells which classes enclose the
// current element. engine keeps its value until the next engine group starts, and marks are filed
// under it.
struct Reader {
    Picture picture;
    std::vector<std::string> open; // element names down to the current one
    std::vector<std::string> classes;
    std::string engine;
    std::string text;

    // Expat hands over names and values by turns, ended by a null pointer, hence the steps of two.
    static std::map<std::string, std::string> attributes(const char** list) {
        std::map<std::string, std::string> out;
        for (int i = 0; list[i]; i += 2)
            out[list[i]] = list[i + 1];
        return out;
    }
    static void start(void* self, const char* name, const char** list) {
        auto* r = static_cast<Reader*>(self);
        auto a = attributes(list);
        r->text.clear();
        r->open.push_back(name);
        // An element without a class pushes an empty string here, because operator[] adds the
        // missing key. Without that entry, the pop in end would take the class of an enclosing
        // element.
        r->classes.push_back(a["class"]);
        if (a["class"] == "panel")
            ++r->picture.panels;
        if (a["class"] == "engine")
            r->engine = a["data-engine"];
        if (std::string(name) == "polyline") {
            // Points are split at white space and then at the comma: "40,20 60,35" gives (40,20)
            // and (60,35).
            std::vector<std::pair<double, double>> line;
            std::istringstream points(a["points"]);
            std::string point;
            while (points >> point) {
                const size_t comma = point.find(',');
                line.emplace_back(std::stod(point.substr(0, comma)),
                                  std::stod(point.substr(comma + 1)));
            }
            r->picture.lines[r->engine].push_back(line);
        }
        if (std::string(name) == "circle")
            r->picture.points[r->engine].emplace_back(std::stod(a["cx"]), std::stod(a["cy"]));
    }
    static void end(void* self, const char* name) {
        auto* r = static_cast<Reader*>(self);
        // Looks through all enclosing elements, since the legend class may stand on a group around
        // the text. This must happen before the pops below, which remove the current element's own
        // entry.
        const bool inLegend =
            std::find(r->classes.begin(), r->classes.end(), "legend") != r->classes.end();
        if (std::string(name) == "text" && r->classes.back() == "date")
            r->picture.dates.push_back(r->text);
        else if (std::string(name) == "text" && inLegend)
            r->picture.legend.push_back(r->text);
        r->open.pop_back();
        r->classes.pop_back();
    }
    // Expat may deliver one text in several pieces, so they are appended; start clears the buffer
    // for the next element.
    static void characters(void* self, const char* data, int length) {
        static_cast<Reader*>(self)->text.append(data, static_cast<size_t>(length));
    }
};

Picture parse(const std::string& svg) {
    Reader reader;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, Reader::start, Reader::end);
    XML_SetCharacterDataHandler(parser, Reader::characters);
    // The final 1 says this is the whole document, so an element left open is an error too. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
    // after a failure the caller gets what was read so far.
    const bool ok = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) != 0;
    EXPECT_TRUE(ok) << XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return reader.picture;
}

// Site, phrase and depth are the same in each row made here, so the rows share one panel unless a
// test changes a field. Position stays 0 for the kinds that have none.
RankHistoryRow row(const char* time, const char* engine, Kind kind, int position = 0) {
    return {time, "www.example.com", "red shoes", engine, 50, kind, position, ""};
}

TEST(RankChart, OneLinePerEngineWithPointsWhereFoundAndGapsElsewhere) {
    const std::vector<RankHistoryRow> rows = {
        row("2026-12-01T00:00:00Z", "Brave", Kind::Found, 1),
        row("2026-12-01T00:00:00Z", "SerpApi", Kind::CouldNotCheck),
        row("2026-12-02T00:00:00Z", "Brave", Kind::Found, 10),
        row("2026-12-02T00:00:00Z", "SerpApi", Kind::Found, 4),
        row("2026-12-03T00:00:00Z", "Brave", Kind::NotFound),
        row("2026-12-03T00:00:00Z", "SerpApi", Kind::Found, 5),
        row("2026-12-05T00:00:00Z", "Brave", Kind::Found, 3),
        row("2026-12-05T00:00:00Z", "SerpApi", Kind::NotChecked),
    };
    const Picture picture = parse(rankChartSvg(rows));

    // Four days from 1 to 5 December across the plot; positions 1 to 10 down it.
    const double dayWidth = (L::kRight - L::kLeft) / 4.0;
    // Ten positions have nine steps between them: position 1 lies on kTop and position 10 at kTop
    // + 9 * step, which is kBottom.
    const double step = (L::kBottom - L::kTop) / 9.0;
    // Places follow the calendar, not the count of checks: 5 December is four day widths from
    // kLeft, at kRight, although there was no check on the 4th.
    const auto at = [&](int day, int position) {
        return std::make_pair(L::kLeft + (day - 1) * dayWidth, L::kTop + (position - 1) * step);
    };
    const auto near = [](std::pair<double, double> a, std::pair<double, double> b) {
        return std::abs(a.first - b.first) < 0.06 && std::abs(a.second - b.second) < 0.06;
    };
    const auto expectPoints = [&](const std::vector<std::pair<double, double>>& got,
                                  const std::vector<std::pair<double, double>>& want) {
        // This ASSERT leaves only the lambda, not the test, and keeps the loop below from reading
        // past the end of got.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(near(got[i], want[i])) << i << ": " << got[i].first << "," << got[i].second
                                               << " for " << want[i].first << "," << want[i].second;
    };

    EXPECT_EQ(picture.panels, 1);
    // Brave: found on the 1st and 2nd (one line), not found on the 3rd (a gap), found on the 5th
    // (a point alone, no line to it).
    expectPoints(picture.points.at("Brave"), {at(1, 1), at(2, 10), at(5, 3)});
    ASSERT_EQ(picture.lines.at("Brave").size(), 1u);
    expectPoints(picture.lines.at("Brave")[0], {at(1, 1), at(2, 10)});
    // SerpApi: could not check, then found twice, then not checked: one line of two points.
    expectPoints(picture.points.at("SerpApi"), {at(2, 4), at(3, 5)});
    ASSERT_EQ(picture.lines.at("SerpApi").size(), 1u);
    expectPoints(picture.lines.at("SerpApi")[0], {at(2, 4), at(3, 5)});
    // No mark below the plot: nothing drawn as position 0.
    for (const auto& [engine, points] : picture.points)
        for (const auto& point : points)
            EXPECT_LE(point.second, L::kBottom + 0.01) << engine;

    // Only days with a check get a date, so the 4th has none even though the plot leaves room for
    // it.
    EXPECT_EQ(picture.dates,
              (std::vector<std::string>{"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-05"}));
    EXPECT_EQ(picture.legend, (std::vector<std::string>{"Brave", "SerpApi"}));
}

TEST(RankChart, APanelPerSiteAndPhraseAndTheAxisGrowsWithTheDeepestPosition) {
    // The two rows differ in phrase and position only. The map is keyed by engine, so the points
    // of both panels end up in one "Brave" list, in the order drawn: "red shoes" first, as in the
    // rows, although "blue shoes" sorts before it.
    std::vector<RankHistoryRow> rows = {row("2026-12-01T00:00:00Z", "Brave", Kind::Found, 150)};
    rows.push_back(rows[0]);
    rows[1].phrase = "blue shoes";
    rows[1].position = 2;
    const Picture picture = parse(rankChartSvg(rows));
    EXPECT_EQ(picture.panels, 2);
    // One check: its point is in the middle; position 150 on an axis of 200.
    const auto& points = picture.points.at("Brave");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].first, (L::kLeft + L::kRight) / 2.0, 0.06);
    EXPECT_NEAR(points[0].second, L::kTop + 149.0 / 199 * (L::kBottom - L::kTop), 0.06);
    // The second panel has its own axis: position 2 on a depth of 10 is one ninth of the way down,
    // one kPanelHeight below the first panel.
    EXPECT_NEAR(points[1].second, L::kPanelHeight + L::kTop + 1.0 / 9 * (L::kBottom - L::kTop),
                0.06);
    // No depth is smaller than 10, even with no position found; 501 goes up to 1000, as 150 went
    // up to 200 above.
    EXPECT_EQ(rankChartDepth(0), 10);
    EXPECT_EQ(rankChartDepth(501), 1000);
}

} // namespace
} // namespace torvane
