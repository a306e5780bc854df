#include "util/FileIo.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace torvane;

namespace {

std::set<std::string> folderEntries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

// A process id that no process has any more.
pid_t endedProcess() {
    const pid_t pid = spawn({"true"});
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// A full disk fails the save, keeps the old file, and leaves nothing behind however often the
// save is tried again.
TEST(FileIo, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const auto file = dir / "tvxprofiles.tvx";
    writeFileAtomic(file, "old");
    {
        test::FileSizeLimit full(100);
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_THROW(writeFileAtomic(file, std::string(5000, 'x')), std::runtime_error);
    }
    EXPECT_EQ(dir.read("tvxprofiles.tvx"), "old");
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"tvxprofiles.tvx"});
}

// Temporaries of the file whose writers were killed are removed by its next write; one that
// another process is still writing, other files' temporaries and look-alikes stay.
TEST(FileIo, TheNextWriteRemovesTemporariesOfKilledWriters) {
    test::TempDir dir;
    const std::string killed = std::to_string(endedProcess());
    const pid_t running = spawn({"sleep", "30"});
    const std::set<std::string> staying = {
        "tvxurls.tvx",
        ".tvxurls.tvx." + std::to_string(running) + ".a1B2c3.tmp",
        ".tvxplist.tvx." + killed + ".a1B2c3.tmp",
        ".tvxurls.tvx.backup",
        ".tvxurls.tvx." + killed + ".a1B2.tmp",
        ".tvxurls.tvx.x" + killed + ".a1B2c3.tmp",
        "tvxurls.tvx." + killed + ".a1B2c3.tmp",
    };
    for (const std::string& name : staying)
        dir.write(name, "kept");
    dir.write(".tvxurls.tvx." + killed + ".a1B2c3.tmp", "stale");
    dir.write(".tvxurls.tvx." + killed + ".Zz9Zz9.tmp", "stale");

    writeFileAtomic(dir / "tvxurls.tvx", "new");

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_EQ(folderEntries(dir.path()), staying);
    EXPECT_EQ(dir.read("tvxurls.tvx"), "new");
}

// Any name a file can have can be written: the temporary's longer name is cut to fit, and a
// killed writer's temporary of such a name is still found and removed.
TEST(FileIo, NamesUpToTheLongestAFileCanHaveAreWritten) {
    test::TempDir dir;
    const std::string killed = std::to_string(endedProcess());
    for (const size_t length : {size_t{230}, size_t{238}, size_t{250}, size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".tvx";
        const std::string stale = "." + name.substr(0, 233) + "." + killed + ".a1B2c3.tmp";
        ASSERT_LE(stale.size(), 255u);
        dir.write(stale, "stale");
        writeFileAtomic(dir / name, "first");
        writeFileAtomic(dir / name, "second");
        EXPECT_EQ(dir.read(name), "second");
        EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{name});
        std::filesystem::remove(dir / name);
    }
}

// A file the user names through a symbolic link (or a chain of them) gets the bytes at the
// link's end; the links stay links. A link to nothing yet makes its target.
TEST(FileIo, AChosenFileThatIsALinkWritesItsTarget) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "www");
    dir.write("www/page.htm", "old");
    std::filesystem::create_symlink("www/page.htm", dir / "near.htm");
    std::filesystem::create_symlink(dir / "near.htm", dir / "far.htm");
    std::filesystem::create_symlink("www/new.htm", dir / "dangling.htm");

    writeChosenFile(dir / "far.htm", "new");
    writeChosenFile(dir / "dangling.htm", "made");

    EXPECT_EQ(dir.read("www/page.htm"), "new");
    EXPECT_EQ(dir.read("www/new.htm"), "made");
    for (const char* link : {"near.htm", "far.htm", "dangling.htm"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
    EXPECT_EQ(folderEntries(dir / "www"), (std::set<std::string>{"new.htm", "page.htm"}));
}

// A folder that takes no new file (someone else's, shared for this one file) cannot hold a
// temporary: a chosen file that is writable is written in place there. Run as an ordinary user
// (nobody, when the test runs as root, for whom every folder is writable).
TEST(FileIo, AChosenFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    test::TempDir dir;
    const auto folder = dir / "shared";
    std::filesystem::create_directories(folder);
    dir.write("shared/report.txt", "old report");
    namespace fs = std::filesystem;
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder / "report.txt", fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::group_write |
                                               fs::perms::others_read | fs::perms::others_write);
    const bool root = ::geteuid() == 0;
    if (!root)
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        try {
            writeChosenFile(folder / "report.txt", "new report");
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.read("shared/report.txt"), "new report");
    EXPECT_EQ(folderEntries(folder), std::set<std::string>{"report.txt"});
}

} // namespace

// Only regular files are read: a folder or a pipe under a data file's name reads as missing, and
// a pipe nobody writes to does not hold the read up.
TEST(FileIo, OnlyRegularFilesAreRead) {
    test::TempDir dir;
    dir.write("plain.tvx", "[SITE]\r\n");
    std::filesystem::create_directories(dir / "folder.tvx");
    ASSERT_EQ(::mkfifo((dir / "pipe.tvx").c_str(), 0600), 0);

    EXPECT_EQ(readFile(dir / "plain.tvx"), std::optional<std::string>("[SITE]\r\n"));
    EXPECT_EQ(readFile(dir / "missing.tvx"), std::nullopt);
    EXPECT_EQ(readFile(dir / "folder.tvx"), std::nullopt);
    EXPECT_EQ(readFile(dir / "pipe.tvx"), std::nullopt);
}
