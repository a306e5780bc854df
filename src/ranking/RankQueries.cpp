/*
 * Turns an engine, a phrase and a result offset into the address to fetch, and holds the fixed
 * texts for scanning that engine's pages. A caller loads the hosts from one section of the
 * settings file, then asks for a rank address per page or for a single listing check address. Both
 * builders put the engine's host before a query picked by a switch. Engine values index the tables
 * directly, so table order must follow the enum.
 */
#include "ranking/RankQueries.h"

#include "site/IniFile.h"
#include "util/AsciiCase.h"

#include <array>
#include <utility>

namespace torvane {

namespace {

// The rows stand in RankEngineId order, because rankScanInfo indexes them by the enum's value. The
// last field must agree with rankQuery: it is true for just the three engines whose case there
// branches on firstPage. A row left out would still compile and leave empty texts at the end of
// the table.
constexpr std::array<RankScanInfo, kRankEngineCount> kScans = {{
    {"%</b>", " ", "Checking InfoSeek results ", "Checking InfoSeek results ", "Checked InfoSeek",
     false},
    {"HREF", "<b>", "Checking Yahoo results ", "Checking Yahoo results ", "Checked Yahoo", false},
    {"<dt><font size=-1><b>", " ", "Checking Alta Vista results ", "Checking Alta Vista results ",
     "Checked Alta Vista", false},
    {"geneva,arial\">", " ", "Checking NetFind results ", "Checking NetFind results ",
     "Checked AOL Net Find", true},
    {"%]", " ", "Checking Lycos results ", "Checking Lycos results ", "Checked Lycos", false},
    {"% </B></FONT>", " ", "Checking Excite results ", "Checking Excite results ", "Checked Excite",
     true},
    {". </B>", "%</font>", "Checking Hot Bot results ", "Checking HotBot results ",
     "Checked Hot Bot", true},
    {"% </B>", "</A>", "Checking WC results ", "Checking WC results ", "Checked Web Crawler",
     false},
}};

// Replaces "#" alone and copies every other character as it is, so "c# code" becomes "c%23 code"
// and a "+" or "%" already in the phrase keeps its meaning in the query.
std::string escapeHash(std::string_view keywords) {
    std::string out;
    out.reserve(keywords.size());
    for (const char c : keywords) {
        if (c == '#')
            out += "%23";
        else
            out += c;
    }
    return out;
}

std::string decimal(int number) {
    return std::to_string(number);
}

// The query after the host. K is the keywords, n the page's first result (0-based).
std::string rankQuery(RankEngineId engine, int n, bool firstPage, const std::string& k,
                      const std::string& segment) {
    switch (engine) {
    case RankEngineId::InfoSeek:
        // The offset goes out counted from 1 here: n = 0 sends st=1, and the second page of 25, n
        // = 25, sends st=26.
        return "/Titles?qt=" + k + "&lk=ip-noframes&st=" + decimal(n + 1) + "&rf=0&nh=25";
    case RankEngineId::Yahoo:
        return "/search?o=1&p=" + k + "&d=y&n=50&n=50&n=50&hc=5&hs=952&h=s&b=" + decimal(n);
    // The offset is part of two parameter names, not a value: n = 10 gives "navig10.x=11" and
    // "navig10.y=12".
    case RankEngineId::AltaVista:
        return "/cgi-bin/query?pg=q&stq=40&what=web&kl=XX&q=" + k + "&navig" + decimal(n) +
               ".x=11&navig" + decimal(n) + ".y=12";
    case RankEngineId::AolNetFind:
        // The first page's query carries no offset, so n has no effect on it. Later pages use a
        // different set of parameters.
        if (firstPage)
            return "/search.gw?search=" + k +
                   "&Search=Find%21&look=excite_netfind_us&sorig=rpage&perPage=50"
                   "&showSummary=false";
        // The number sent is one page of 50 behind n: n = 50 sends start=0 and n = 100 sends
        // start=50. A call with firstPage false therefore needs n of at least 50, or the number
        // turns negative.
        return "/search.gw?lk=excite_netfind_us&c=web&start=" + decimal(n - 50) +
               "&showSummary=false&s=" + k + "&perPage=50";
    case RankEngineId::Lycos:
        return "/cgi-bin/pursuit?cat=lycos&first=" + decimal(n) + "&maxhits=50&be=2&query=" + k +
               "&matchmode=and&results=terse&adv=1&mtemp=nojava&etemp=error_nojava";
    case RankEngineId::Excite:
        if (firstPage)
            return "/search.gw?search=" + k +
                   "&Search=Find%21&sorig=rpage&perPage=50&showSummary=false";
        // Unlike the AOL query, which has the same path, this one sends n unchanged: n = 50 gives
        // start=50.
        return "/search.gw?c=web&start=" + decimal(n) + "&showSummary=false&s=" + k + "&perPage=50";
    case RankEngineId::HotBot:
        if (firstPage)
            return "/" + segment + "/hResult.html?SM=MC&MT=" + k +
                   "&DV=7&RG=.com&DC=50&DE=0&OPs=MDRTP&_v=2&DU=days&SW=web"
                   "&search.x=25&search.y=11";
        // Here too the offset is n less 50, so n = 100 sends base=50.
        return "/" + segment + "/hResult.html?DV=7&OPs=MDRTP&MT=" + k + "&base=" + decimal(n - 50) +
               "&DE=0&RG=.com&DC=50&DU=days&_v=2&NUMMOD=0&act.next.x=5&act.next.y=15";
    case RankEngineId::WebCrawler:
        return "/cgi-bin/WebQuery?search=" + k + "&src=wc_more&perPage=50&start=" + decimal(n);
    }
    // Reached only with a value outside the enum, since each engine's case returns.
    return {};
}

} // namespace

const RankScanInfo& rankScanInfo(RankEngineId engine) {
    return kScans[static_cast<size_t>(engine)];
}

// The index of the matching row is cast back to the enum, which holds as long as kRankEngines
// keeps the enum's order.
std::optional<RankEngineId> rankEngineByName(std::string_view name) {
    for (size_t i = 0; i < kRankEngineCount; ++i)
        if (equalsNoCase(kRankEngines[i].name, name))
            return static_cast<RankEngineId>(i);
    return std::nullopt;
}

std::optional<RankEngineId> listingEngineByName(std::string_view name) {
    // Just the captions that differ from the rank names are listed; the other five engines are
    // found by rankEngineByName. "AOL NetFind" and "AOL Net Find" thus both lead to the same
    // engine.
    static constexpr std::array<std::pair<std::string_view, RankEngineId>, 3> kCaptions = {{
        {"AOL Net Find", RankEngineId::AolNetFind},
        {"Hot Bot", RankEngineId::HotBot},
        {"Web Crawler", RankEngineId::WebCrawler},
    }};
    if (const auto engine = rankEngineByName(name))
        return engine;
    for (const auto& [caption, engine] : kCaptions)
        if (equalsNoCase(caption, name))
            return engine;
    return std::nullopt;
}

SearchHosts SearchHosts::load(const std::filesystem::path& baseDir, std::string_view section) {
    const IniFile file(baseDir / kFile);
    SearchHosts hosts;
    // The keys are the rank names, so the file must say "AOL NetFind" and "HotBot", not the Search
    // tab's captions.
    for (size_t i = 0; i < kRankEngineCount; ++i)
        hosts.hosts[i] = file.readString(section, kRankEngines[i].name, "");
    // Read from whichever section was asked for, though only the rank address uses it; the listing
    // check's HotBot path has no such segment.
    hosts.hotBotSegment = file.readString(section, kHotBotSegmentKey, "");
    return hosts;
}

std::string rankQueryAddress(const SearchHosts& hosts, RankEngineId engine, int n, bool firstPage,
                             std::string_view keywords) {
    return "http://" + hosts.host(engine) +
           rankQuery(engine, n, firstPage, escapeHash(keywords), hosts.hotBotSegment);
}

std::string listingCheckAddress(const SearchHosts& hosts, RankEngineId engine,
                                std::string_view text) {
    const std::string s(text);
    std::string query;
    switch (engine) {
    case RankEngineId::InfoSeek:
        // The text is searched as a "url:" term; "%3A" is the encoded colon.
        query = "/Titles?col=WW&qt=url%3A" + s + "&lk=ip-noframes";
        break;
    case RankEngineId::Yahoo:
        query = "/search?p=" + s;
        break;
    case RankEngineId::AltaVista:
        query = "/cgi-bin/query?pg=q&what=web&kl=XX&q=" + s;
        break;
    case RankEngineId::Lycos:
        // The "%3D" and "%26" keep "matchmode=and&adv=1" together as the value of npl. Written
        // plainly, the "&" would end that value and start a parameter of its own.
        query = "/cgi-bin/pursuit?etemp=error_nojava&mtemp=nojava&adv=1&cat=lycos"
                "&npl=matchmode%3Dand%26adv%3D1&query=" +
                s;
        break;
    case RankEngineId::AolNetFind:
        query = "/search.gw?search=" + s + "&lk=excite_netfind_us";
        break;
    case RankEngineId::Excite:
        query = "/search.gw?trace=a&search=" + s;
        break;
    case RankEngineId::HotBot:
        query = "/hResult.html/?SM=MC&MT=" + s +
                "&DV=7&RG=.com&DC=10&DE=2&OPs=MDRTP&_v=2&DU=days&SW=web&search.x=20&search.y=9";
        break;
    case RankEngineId::WebCrawler:
        query = "/cgi-bin/WebQuery?searchText=" + s;
        break;
    }
    return "http://" + hosts.host(engine) + query;
}

} // namespace torvane
