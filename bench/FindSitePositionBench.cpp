// FindSitePosition over result pages of about 1 KB per result with the site in the last result,
// beside memmem looking for the site over the same bytes: the scan should keep within a small
// factor of a plain search and grow in step with the page.
#include "ranking/FindSitePosition.h"
#include "ranking/RankQueries.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

using namespace torvane;

namespace {

constexpr const char* kSite = "www.torvane-ranked.example";

// A result page in the engine's marker format, `bytes` long or a little more, about 1 KB for
// each result, the site's link in the last one.
std::string resultPage(RankEngineId engine, size_t bytes) {
    const RankScanInfo& scan = rankScanInfo(engine);
    const std::string blurb =
        "<br><small>A short description of the page as the engine shows it, with some words "
        "about what the site offers and why one might want to visit it; result pages carry a "
        "few lines of such text under every link, and a date and a size after it.</small>";
    const size_t count = bytes / 1024 > 0 ? bytes / 1024 : 1;
    std::string page = "<html><head><title>Results</title></head><body>\r\n";
    for (size_t i = 1; i <= count; ++i) {
        std::string result =
            "<p>" + std::string(scan.marker) + "<a href=\"" +
            (i == count
                 ? "http://" + std::string(kSite) + "/index.html"
                 : "http://www.result" + std::to_string(i) + ".example/some/path/page.html") +
            "\">" + std::string(scan.terminator) + "Result title " + std::to_string(i) + "</a>";
        while (result.size() < 1024 - blurb.size())
            result += " more";
        result += blurb + "\r\n";
        result.resize(1024, ' ');
        page += result;
    }
    return page + "</body></html>\r\n";
}

void BM_FindSitePosition(benchmark::State& state, RankEngineId engine) {
    const std::string page = resultPage(engine, static_cast<size_t>(state.range(0)));
    const RankScanInfo& scan = rankScanInfo(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindSitePosition(page, scan.marker, scan.terminator, kSite));
    if (FindSitePosition(page, scan.marker, scan.terminator, kSite) == 0)
        state.SkipWithError("the site was not found");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_Memmem(benchmark::State& state) {
    const std::string page = resultPage(RankEngineId::Excite, static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(page.data(), page.size(), kSite, std::strlen(kSite)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// 100, 1,000 and 10,000 results: 100 KB, 1 MB and 10 MB.
void pageSizes(benchmark::internal::Benchmark* bench) {
    for (const int64_t results : {100, 1000, 10000})
        bench->Arg(results * 1024);
    bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_FindSitePosition, Excite, RankEngineId::Excite)->Apply(pageSizes);
// Yahoo's links end at "<b>" rather than at a space.
BENCHMARK_CAPTURE(BM_FindSitePosition, Yahoo, RankEngineId::Yahoo)->Apply(pageSizes);
BENCHMARK(BM_Memmem)->Apply(pageSizes);

} // namespace
