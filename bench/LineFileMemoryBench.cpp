// The readers of line-based files on files of short lines, at several sizes: the time of one read,
// and the peak memory of a process that reads the file once, against the file's size (counters
// "file_MB", "peak_MB" above what the process held before, and "peak_per_file_byte").
#include "engines/EngineCatalogue.h"
#include "settings/SettingsFile.h"
#include "site/LineList.h"
#include "util/FileIo.h"

#include "BenchFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace torvane;

namespace {

// The folder for the files, removed at exit.
const std::filesystem::path& scratch() {
    static const bench::BenchFolder folder{"data"};
    return folder.path();
}

// About `size` bytes of short CR LF lines after `head`, written to `file`.
void writeShortLines(const std::filesystem::path& file, std::string head, size_t size) {
    std::string text = std::move(head);
    text.reserve(size + 16);
    for (size_t i = 0; text.size() < size; ++i)
        text.append(std::to_string(i % 7919)).append("=1\r\n");
    writeFileAtomic(file, text);
}

// The peak resident memory of a child process that runs `work` once.
size_t childPeak(const std::function<void()>& work) {
    // Memory this process freed but still holds would serve the child's first allocations
    // unseen.
    ::malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A child starts with its parent's peak; the kernel forgets it here, so that the peak
        // reported is what the child itself comes to hold.
        std::ofstream("/proc/self/clear_refs") << "5";
        work();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

void report(benchmark::State& state, size_t fileSize, const std::function<void()>& read) {
    const size_t before = childPeak([] {});
    const size_t peak = childPeak(read);
    const double above = peak > before ? static_cast<double>(peak - before) : 0.0;
    state.counters["file_MB"] = static_cast<double>(fileSize) / 1e6;
    state.counters["peak_MB"] = above / 1e6;
    state.counters["peak_per_file_byte"] = above / static_cast<double>(fileSize);
}

void BM_SettingsFileRead(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const auto file = scratch() / "settings.ini";
    writeShortLines(file, "[init]\r\n", size);
    const auto read = [&] {
        benchmark::DoNotOptimize(SettingsFile::read(file).value("init", "GoldName"));
    };
    report(state, size, read);
    for (auto _ : state)
        read();
}

void BM_LineListRead(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const auto file = scratch() / "list.tvx";
    writeShortLines(file, "", size);
    const auto read = [&] { benchmark::DoNotOptimize(readLineList(file)->size()); };
    report(state, size, read);
    for (auto _ : state)
        read();
}

void BM_EngineCatalogueLoad(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    writeShortLines(scratch() / EngineCatalogue::kEnginesFile, "", size);
    const auto read = [&] { benchmark::DoNotOptimize(EngineCatalogue::load(scratch())); };
    report(state, size, read);
    for (auto _ : state)
        read();
}

} // namespace

BENCHMARK(BM_SettingsFileRead)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineListRead)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCatalogueLoad)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
