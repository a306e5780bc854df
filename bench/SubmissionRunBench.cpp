// A submission run of 1,000 engines against a loopback server, beside a bare libcurl loop that
// sends the same 1,000 requests: the run's own cost is the difference.
#ifdef TORVANE_BENCH_HAS_SERVER

#include "submit/SubmissionRunner.h"
#include "support/HttpTestServer.h"
#include "support/RunFixture.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>

using namespace torvane;

namespace {

constexpr int kEngines = 1000;
// Already form-encoded, because libcurl sends CURLOPT_POSTFIELDS exactly as given.
constexpr const char* kBody = "url=http%3A%2F%2Fwww.example.com%2F&title=Example&";

// The order of the members matters: engines is initialised from the server's address and the
// folder, so both must be declared before it.
struct Fixture {
    test::HttpTestServer server;
    test::TempDir dir;
    EngineList engines;

    Fixture() : engines(test::writeFormEngines(dir, kEngines, server.url("/ok"))) {}
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The check against kEngines is exact, so a run that misses one engine fails, and so would a
// success list that kept growing over the passes: it would hold 2,000 after the second.
void BM_SubmissionRun1000Engines(benchmark::State& state) {
    Fixture& f = fixture();
    test::ScriptedHost host;
    test::StubRunView view;
    SubmissionRunner runner(f.dir.path(), host, view);
    for (auto _ : state) {
        runner.setEnginesLeft(f.engines);
        if (runner.run({view.site.url}, f.engines) != SubmissionRunner::Ending::Completed ||
            runner.state().successList.size() != kEngines)
            state.SkipWithError("the run did not submit every engine");
    }
    state.SetItemsProcessed(state.iterations() * kEngines);
}
BENCHMARK(BM_SubmissionRun1000Engines)->Unit(benchmark::kMillisecond)->Iterations(5);

// libcurl takes any return value other than the number of bytes offered as a write error and ends
// the transfer, so all of them are reported as consumed.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

void BM_BareCurl1000Requests(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string address = f.server.url("/ok");
    CURL* curl = curl_easy_init();
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "devSoft's HTTP Component V1.0");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // This makes the request a POST. libcurl keeps the pointer without copying the text, which is
    // fine for a literal that lives as long as the program.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kBody);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // Closes the connection after each request, so each of the 1,000 pays for a new one even
    // though they share a handle.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    for (auto _ : state) {
        for (int i = 0; i < kEngines; ++i) {
            long status = 0;
            const CURLcode code = curl_easy_perform(curl);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // Both are checked because libcurl returns CURLE_OK for an answer such as 404 too.
            if (code != CURLE_OK || status != 200) {
                const std::string why = std::string("a bare request failed: ") +
                                        curl_easy_strerror(code) + " " + std::to_string(status);
                state.SkipWithError(why.c_str());
                break;
            }
        }
    }
    // The handle only borrows the header list, so it can be freed only once the last request is
    // done.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations() * kEngines);
}
BENCHMARK(BM_BareCurl1000Requests)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

#endif
