// The profile file at 10,000 profiles: reading one profile and saving one, each beside reading and
// writing the same bytes raw, which is the floor they are measured against.
#include "site/IniFile.h"
#include "site/ProfileStore.h"
#include "util/FileIo.h"

#include "BenchFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace torvane;

namespace {

constexpr int kProfiles = 10000;

// The record depends on i alone, through its address and title; the other fields are the same in
// every profile. Equal calls thus give equal records, which lets the save benchmark rebuild
// profile 5000 without reading it.
SiteRecord sampleSite(int i) {
    SiteRecord r;
    r.url2 = "www.site" + std::to_string(i) + ".example/index.html";
    r.updateUrl();
    r.title = "The site number " + std::to_string(i);
    r.desc = "A description of a good length, as people write them for their sites, with a few "
             "words about what the site offers and to whom.";
    r.category = "Business => Finance";
    for (int k = 0; k < 8; ++k)
        r.keys[static_cast<size_t>(k)] = "keyword " + std::to_string(k);
    r.name = "Ann Example";
    r.email = "ann@site.example";
    r.company = "Example Company";
    r.address = "1 Example Road";
    r.city = "Town";
    r.state = "ST";
    r.zip = "12345";
    r.country = "Land";
    r.phone = "555-0100";
    r.fax = "555-0101";
    return r;
}

// A base directory holding a profile file of 10,000 profiles, removed at exit.
class ProfileBase {
public:
    // The file is put together in memory and written once. The folder member is initialised before
    // this body runs, so file() already names a path inside an existing folder.
    ProfileBase() {
        IniFile ini;
        for (int i = 0; i < kProfiles; ++i)
            writeSiteKeys(ini, "Profile " + std::to_string(i), sampleSite(i));
        bytes_ = ini.serialize();
        writeFileAtomic(file(), bytes_);
    }
    const std::filesystem::path& dir() const { return folder_.path(); }
    std::filesystem::path file() const { return dir() / ProfileStore::kProfilesFile; }
    const std::string& bytes() const { return bytes_; }

private:
    bench::BenchFolder folder_{"sites"};
    // The file as first generated. It is not updated when a benchmark saves a profile, and it
    // serves both as the raw write's input and as the byte count for all four rates.
    std::string bytes_;
};

// One instance for all the benchmarks, built on the first call, so they share the file on disk and
// see what an earlier one wrote to it.
ProfileBase& base() {
    static ProfileBase instance;
    return instance;
}

// Profile 5000 has half of the sections before it in the generated file. The rate is taken over
// the whole file's size, so that it compares directly with the raw read.
void BM_ReadProfileOf10000(benchmark::State& state) {
    const ProfileStore store(base().dir());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.readprofile("Profile 5000"));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(base().bytes().size()));
}
BENCHMARK(BM_ReadProfileOf10000)->Unit(benchmark::kMillisecond);

void BM_ReadSameBytesRaw(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readFile(base().file()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(base().bytes().size()));
}
BENCHMARK(BM_ReadSameBytesRaw)->Unit(benchmark::kMillisecond);

void BM_SaveProfileInto10000(benchmark::State& state) {
    const ProfileStore store(base().dir());
    SiteRecord site = sampleSite(5000);
    // Raised before use, so the first save has round 1 and the title gains a "!", which the
    // generated file lacks; round 2 drops it again, and so on. The file's size thus changes by no
    // more than one byte.
    int round = 0;
    for (auto _ : state) {
        // A changed title each time, so that every save rewrites the file.
        site.title = "The site number 5000" + std::string(static_cast<size_t>(++round % 2), '!');
        store.writeprofile("Profile 5000", site);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(base().bytes().size()));
}
BENCHMARK(BM_SaveProfileInto10000)->Unit(benchmark::kMillisecond);

// Puts the generated bytes back, which also undoes the title that the save benchmark left behind.
void BM_WriteSameBytesRaw(benchmark::State& state) {
    for (auto _ : state)
        writeFileAtomic(base().file(), base().bytes());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(base().bytes().size()));
}
BENCHMARK(BM_WriteSameBytesRaw)->Unit(benchmark::kMillisecond);

} // namespace
