// One request from the shipped engine data: an engine that sends every field, and a template.
#include "submit/RequestBuilder.h"

#include <benchmark/benchmark.h>

using namespace torvane;

namespace {

void buildFor(benchmark::State& state, const std::string& engine) {
    // The path is fixed by the build, so the engine data is found whatever folder the benchmark is
    // started from.
    const std::filesystem::path baseDir = TORVANE_SOURCE_DIR;
    SiteRecord site;
    site.url2 = "www.site.example/index.html";
    site.updateUrl();
    site.title = "The site";
    site.desc = "A description\r\nof two lines";
    site.category = "Business => Finance";
    site.keys[0] = "keyword one";
    site.keys[1] = "keyword two";
    SubmissionRun run;
    // One run object serves all passes, unlike the site record.
    for (auto _ : state) {
        // buildrequest gets its own copy, so a change it makes to the record cannot reach the next
        // pass. The cost of copying is included in the measured time.
        SiteRecord copy = site;
        benchmark::DoNotOptimize(buildrequest(baseDir, engine, copy, run));
    }
}

void BM_BuildRequestAllFields(benchmark::State& state) {
    buildFor(state, "Torvane Search");
}
BENCHMARK(BM_BuildRequestAllFields)->Unit(benchmark::kMicrosecond);

void BM_BuildRequestTemplate(benchmark::State& state) {
    buildFor(state, "Infospace");
}
BENCHMARK(BM_BuildRequestTemplate)->Unit(benchmark::kMicrosecond);

} // namespace
