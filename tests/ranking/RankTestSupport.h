#pragma once

// Result pages in each engine's marker format, and a loopback server that plays the eight
// engines of the rank check, for the rank check's tests and the `torvane rank` tests.

#include "ranking/RankQueries.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

namespace torvane::test {

inline constexpr const char* kRankedSite = "www.torvane-ranked.example";
inline constexpr const char* kHotBotSegment = "a1b2c3d4e5f6a7b8c9d0a1b2c3d4e5f6a7b8c9d0";

// A page of `count` results as `engine` writes them, the site's link at ordinal `siteAt`
// (counted from 1; 0 for nowhere).
inline std::string resultPage(RankEngineId engine, int count, int siteAt = 0,
                              std::string_view site = kRankedSite) {
    const RankScanInfo& scan = rankScanInfo(engine);
    std::string page = "<html><body>\r\n";
    for (int i = 1; i <= count; ++i) {
        const std::string link =
            i == siteAt ? "http://" + std::string(site) + "/index.html"
                        : "http://www.other" + std::to_string(i) + ".example/page.html";
        page += "<p>" + std::string(scan.marker) + "<a href=\"" + link + "\">" +
                std::string(scan.terminator) + "Result " + std::to_string(i) + "</a></p>\r\n";
    }
    return page + "</body></html>\r\n";
}

inline TestAnswer page(std::string body) {
    TestAnswer answer;
    answer.pieces = {std::move(body)};
    return answer;
}

inline TestAnswer status(int code) {
    TestAnswer answer;
    answer.status = code;
    answer.pieces = {"No."};
    return answer;
}

// The eight engines on one test server. Each engine answers its requests from its own queue of
// answers, in order; once the queue is empty it answers an empty result page of 50.
class RankEngines {
public:
    explicit RankEngines(HttpTestServer& server) : server_(server) {
        const auto route = [this](const std::string& path) {
            server_.answer(path, [this](const RecordedRequest& request) {
                return next(engineOf(request.target));
            });
        };
        for (const char* path : {"/Titles", "/search", "/cgi-bin/query", "/search.gw",
                                 "/cgi-bin/pursuit", "/cgi-bin/WebQuery"})
            route(path);
        route("/" + std::string(kHotBotSegment) + "/hResult.html");
    }

    // data/hosts.tvx naming this server for every engine of the rank check.
    void writeHosts(const TempDir& base, std::string_view relative = "") const {
        std::string hosts = "[Ranking]\r\n";
        for (const auto& engine : kRankEngines)
            hosts +=
                std::string(engine.name) + "=127.0.0.1:" + std::to_string(server_.port()) + "\r\n";
        hosts += "HotBot segment=" + std::string(kHotBotSegment) + "\r\n";
        base.write(std::string(relative) + SearchHosts::kFile, hosts);
    }

    void queue(RankEngineId engine, TestAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_[engine].push_back(std::move(answer));
    }

    // The site at `ordinal` on the engine's page number `pageIndex` (0 for the first), after
    // full pages without it.
    void siteOn(RankEngineId engine, int pageIndex, int ordinal) {
        const int size = rankEngineInfo(engine).pageSize;
        for (int i = 0; i < pageIndex; ++i)
            queue(engine, page(resultPage(engine, size)));
        queue(engine, page(resultPage(engine, size, ordinal)));
    }

    // The targets each engine was asked for, in order.
    std::vector<std::string> targets(RankEngineId engine) const {
        std::vector<std::string> out;
        for (const RecordedRequest& request : server_.requests())
            if (engineOf(request.target) == engine)
                out.push_back(request.target);
        return out;
    }

    static RankEngineId engineOf(std::string_view target) {
        const std::string_view path = target.substr(0, target.find('?'));
        if (path == "/Titles")
            return RankEngineId::InfoSeek;
        if (path == "/search")
            return RankEngineId::Yahoo;
        if (path == "/cgi-bin/query")
            return RankEngineId::AltaVista;
        if (path == "/search.gw")
            return target.find("excite_netfind_us") != std::string_view::npos
                       ? RankEngineId::AolNetFind
                       : RankEngineId::Excite;
        if (path == "/cgi-bin/pursuit")
            return RankEngineId::Lycos;
        if (path == "/cgi-bin/WebQuery")
            return RankEngineId::WebCrawler;
        return RankEngineId::HotBot;
    }

private:
    TestAnswer next(RankEngineId engine) {
        std::lock_guard lock(mutex_);
        auto& queued = answers_[engine];
        if (queued.empty())
            return page(resultPage(engine, 50));
        TestAnswer answer = std::move(queued.front());
        queued.pop_front();
        return answer;
    }

    HttpTestServer& server_;
    std::mutex mutex_;
    std::map<RankEngineId, std::deque<TestAnswer>> answers_;
};

// A shipped definition of data/rank, written under `base` with its API's host replaced by the
// test server's and no delay between pages.
inline void writeShippedDefinition(const TempDir& base, const std::string& name,
                                   const std::string& serverUrl, std::string_view relative = "") {
    std::ifstream in(std::string(TORVANE_SOURCE_DIR) + "/data/rank/" + name + ".tvx",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    for (const std::string host : {"https://api.search.brave.com", "https://serpapi.com"})
        if (const size_t at = text.find(host); at != std::string::npos)
            text.replace(at, host.size(), serverUrl);
    if (const size_t at = text.find("PageDelay="); at != std::string::npos)
        text.replace(at, text.find('\r', at) - at, "PageDelay=0");
    base.write(std::string(relative) + "data/rank/" + name + ".tvx", text);
}

// A JSON answer of `count` results in the layout of an engine's API (results at `pointer`, each
// link in `field`), the site's link at ordinal `siteAt` (from 1; 0 for nowhere).
inline TestAnswer jsonPage(const std::string& pointer, const std::string& field, int count,
                           int siteAt = 0, std::string_view site = kRankedSite) {
    nlohmann::json results = nlohmann::json::array();
    for (int i = 1; i <= count; ++i)
        results.push_back(
            {{field, i == siteAt ? "https://" + std::string(site) + "/"
                                 : "https://www.other" + std::to_string(i) + ".example/page"},
             {"title", "Result " + std::to_string(i)}});
    nlohmann::json answer = nlohmann::json::object();
    answer[nlohmann::json::json_pointer(pointer)] = results;
    TestAnswer out = page(answer.dump());
    out.contentType = "application/json";
    return out;
}

} // namespace torvane::test
