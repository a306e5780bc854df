// A run of 1,000 engines against a loopback server that answers each request after 200 ms, as
// many directories do: one request at a time, and 32 in flight (ParallelRequests). The wall time
// shows what waiting on the network costs; the CPU time, of the run's own thread, what keeping
// many requests in flight costs per request.
#ifdef TORVANE_BENCH_HAS_SERVER

#include "submit/SubmissionRunner.h"
#include "support/RunFixture.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <thread>

using namespace torvane;

namespace {

constexpr int kEngines = 1000;
constexpr auto kAnswerDelay = std::chrono::milliseconds(200);

// A server whose every answer takes 200 ms, with a thread for each request it may hold at once,
// so that the server never queues the run's requests.
struct DelayedServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    DelayedServer() {
        server.new_task_queue = [] { return new httplib::ThreadPool(48); };
        server.Post("/later", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(kAnswerDelay);
            res.set_content("Thank you for your submission.", "text/html");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~DelayedServer() {
        server.stop();
        thread.join();
    }
};

struct Fixture {
    DelayedServer server;
    test::TempDir dir;
    EngineList engines;

    Fixture()
        : engines(test::writeFormEngines(
              dir, kEngines, "http://127.0.0.1:" + std::to_string(server.port) + "/later")) {}
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_P8_1000EnginesAnswering200ms(benchmark::State& state) {
    Fixture& f = fixture();
    test::ScriptedHost host;
    test::StubRunView view;
    view.options.parallelRequests = std::to_string(state.range(0));
    SubmissionRunner runner(f.dir.path(), host, view);
    for (auto _ : state) {
        runner.setEnginesLeft(f.engines);
        if (runner.run({view.site.url}, f.engines) != SubmissionRunner::Ending::Completed ||
            runner.state().successList.size() != kEngines)
            state.SkipWithError("the run did not submit every engine");
    }
    state.SetItemsProcessed(state.iterations() * kEngines);
}
BENCHMARK(BM_P8_1000EnginesAnswering200ms)
    ->ArgName("parallel")
    ->Arg(1)
    ->Arg(32)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

#endif
