// Line-based files of millions of short lines, read by the real program in processes of their
// own, whose peak memory the kernel reports when they end: a string a line took forty times the
// file's size and more; the files' readers must stay within a few times.
#include "engines/EngineCatalogue.h"
#include "site/ProfileStore.h"
#include "support/ChildProcess.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace torvane;

namespace {

constexpr size_t kFileSize = 50u << 20;
// What the program holds before it reads anything large (its libraries, Qt's among them), with
// room to spare.
constexpr size_t kBaseline = 40u << 20;
// What a reader may hold for each byte of the file: the text and its index of lines, and for the
// engine index a sorted copy of both.
constexpr size_t kTimesFileSize = 4;

// About `size` bytes of lines, each made from its number, ended by CR LF.
std::string manyLines(std::string head, size_t size,
                      const std::function<std::string(size_t)>& line) {
    std::string text = std::move(head);
    text.reserve(size + 64);
    for (size_t i = 0; text.size() < size; ++i)
        text.append(line(i)).append("\r\n");
    return text;
}

// Runs `work` in a child process of this test and gives its peak memory; the child's exit code
// says whether the work's own checks held.
size_t peakMemoryOf(const std::function<bool()>& work) {
    // Memory this process freed but still holds would serve the child's first allocations
    // unseen.
    ::malloc_trim(0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A child starts with its parent's peak; the kernel forgets it here, so that the peak
        // reported is what the child itself comes to hold.
        std::ofstream("/proc/self/clear_refs") << "5";
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    EXPECT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

class LargeFileMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::sanitized())
            GTEST_SKIP() << "the sanitizers' own bookkeeping inflates every allocation";
    }
    static size_t bound(size_t fileSize) { return kTimesFileSize * fileSize + kBaseline; }

    test::TempDir dir;
};

} // namespace

TEST_F(LargeFileMemory, SettingsCommandReadsAFileOfShortLines) {
    dir.write("config/Software/Quillon/Torvane.ini", manyLines("[init]\r\n", kFileSize, [](size_t) {
                                                         return "a=1";
                                                     }) + "GoldName=Acme\r\n");
    test::ChildProcess child(TORVANE_BINARY, {"settings", "GoldName"}, dir.path(),
                             {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    ASSERT_EQ(child.wait(std::chrono::seconds(240)), 0) << child.errors();
    EXPECT_EQ(child.output(), "Acme\n");
    EXPECT_LE(child.peakMemory(), bound(kFileSize));
}

TEST_F(LargeFileMemory, ListsOfShortLines) {
    // The engine index as the update server can send it, and the saved addresses: read, sorted
    // or added to, written back.
    dir.write("data/sites.tvx",
              manyLines("", kFileSize, [](size_t i) { return std::to_string(i % 7919) + "e"; }));
    const size_t catalogue = peakMemoryOf([&] {
        const LineList engines = EngineCatalogue::load(dir.path());
        return engines.size() > 1000000 && engines[0] == "0e" && engines[1] == "0e";
    });
    EXPECT_LE(catalogue, bound(kFileSize));

    dir.write("sites/tvxurls.tvx",
              manyLines("", kFileSize, [](size_t i) { return "h" + std::to_string(i % 997); }));
    const size_t save = peakMemoryOf([&] {
        SiteRecord site;
        site.url1 = "http://";
        site.url2 = "new.example/";
        site.updateUrl();
        const ProfileStore store(dir.path());
        store.save("New", site);
        const LineList urls = store.urls();
        return urls[urls.size() - 1] == "http://new.example/" && urls[0] == "h0";
    });
    EXPECT_LE(save, bound(kFileSize));
}

TEST_F(LargeFileMemory, SubmittingToEveryEngineOfALongIndex) {
    // The run shares the index with the list of engines still to go: a copy of the names for
    // each took thirteen times the file. "!a" sorts first; it sends nothing (no method the run
    // knows), so the run goes on to the next engine, whose data file is missing.
    dir.write("data/sites.tvx", manyLines("!a\r\n", kFileSize,
                                          [](size_t i) { return std::to_string(i % 7919) + "e"; }));
    dir.write("data/!a.tvx", "[SITE]\r\nACTION=http://127.0.0.1:9/\r\nMETHOD=PUT\r\nURL=\r\n"
                             "[Fields]\r\nURL=url\r\n[ExtraFields]\r\nextrafields=0\r\n");
    SiteRecord site; // the current site, which goes out without a saved profile
    site.url1 = "http://";
    site.url2 = "example.com/";
    ProfileStore(dir.path()).writeLastSite(site);
    test::ChildProcess child(TORVANE_BINARY, {"submit", "--all", "--site", "http://example.com/"},
                             dir.path(), {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    ASSERT_EQ(child.wait(std::chrono::seconds(240)), 1) << child.errors();
    EXPECT_NE(child.output().find("Failed: !a: "), std::string::npos) << child.output();
    EXPECT_NE(child.errors().find("Data file for 0e missing."), std::string::npos)
        << child.errors();
    EXPECT_LE(child.peakMemory(), bound(kFileSize));
}
