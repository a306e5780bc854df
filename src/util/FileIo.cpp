#include "util/FileIo.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace torvane {

namespace {

// Temporaries are named ".NAME.PID.XXXXXX.tmp": the writer's process id tells a temporary still
// being written from one whose writer was killed, and no file but a temporary has that form.
// NAME is the file's name cut short enough that a temporary of any name a file can have is
// itself a name a file can have.
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::string_view randomPart = "XXXXXX";
constexpr size_t kMaxNameBytes = 255; // NAME_MAX of the file systems in use
constexpr size_t kMaxPidDigits = 9;
constexpr size_t kMaxNameInTemporary =
    kMaxNameBytes - (2 + kMaxPidDigits + 1 + randomPart.size() + temporarySuffix.size());

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Writes everything, going on after a short write; false, with errno set, when a write fails.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the pieces in order, up to 64 of them per system call.
bool writeAll(int fd, std::vector<std::string_view> pieces) {
    constexpr size_t kPerCall = 64;
    size_t first = 0;
    for (;;) {
        while (first < pieces.size() && pieces[first].empty())
            ++first;
        if (first == pieces.size())
            return true;
        iovec vectors[kPerCall];
        int count = 0;
        for (size_t k = first; k < pieces.size() && count < static_cast<int>(kPerCall); ++k)
            if (!pieces[k].empty())
                vectors[count++] = {const_cast<char*>(pieces[k].data()), pieces[k].size()};
        const ssize_t n = ::writev(fd, vectors, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Past what went out; a piece written in part goes on from where it stopped.
        auto done = static_cast<size_t>(n);
        while (first < pieces.size() && done >= pieces[first].size()) {
            done -= pieces[first].size();
            ++first;
        }
        if (first < pieces.size())
            pieces[first].remove_prefix(done);
    }
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::string temporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string().substr(0, kMaxNameInTemporary) + ".";
}

// The process that wrote a temporary of `path` named `entry`; nothing when `entry` is not one.
std::optional<pid_t> temporaryWriter(std::string_view entry, const std::filesystem::path& path) {
    const std::string prefix = temporaryPrefix(path);
    if (!entry.starts_with(prefix) || !entry.ends_with(temporarySuffix))
        return std::nullopt;
    entry.remove_prefix(prefix.size());
    entry.remove_suffix(temporarySuffix.size());
    const size_t dot = entry.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > kMaxPidDigits ||
        entry.size() - dot - 1 != randomPart.size())
        return std::nullopt;
    pid_t pid = 0;
    for (const char c : entry.substr(0, dot)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    for (const char c : entry.substr(dot + 1))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::nullopt;
    return pid;
}

bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the temporaries of `path` whose writers no longer run. A process killed while it
// wrote leaves one, as large as the file, that nothing else would ever remove.
void removeStaleTemporaries(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folderOf(path), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto writer = temporaryWriter(entries->path().filename().string(), path);
        if (writer && *writer != ::getpid() && !processRuns(*writer)) {
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

// The temporary a file is written to: removed on every way out but a completed rename, so that
// a failed save (a full disk, say) leaves nothing behind to fill the disk further at each retry.
class Temporary {
public:
    explicit Temporary(const std::filesystem::path& path)
        : name_((folderOf(path) / (temporaryPrefix(path) + std::to_string(::getpid()) + "." +
                                   std::string(randomPart) + std::string(temporarySuffix)))
                    .string()) {
        fd_ = ::mkstemps(name_.data(), static_cast<int>(temporarySuffix.size()));
        created_ = fd_ >= 0;
    }
    ~Temporary() {
        if (fd_ >= 0)
            ::close(fd_);
        if (created_)
            ::unlink(name_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    // It has become the file: nothing to remove.
    void renamed() { created_ = false; }

private:
    std::string name_;
    int fd_ = -1;
    bool created_ = false;
};

// A rename is an entry of the folder: it reaches the disk when the folder is synced. A folder
// that cannot be synced (some file systems refuse) still holds the new file.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::optional<std::string> readFile(const std::filesystem::path& path) {
    // Only a regular file is read: a pipe or a device under a file's name would hold the program
    // up, so it is not even waited on to open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    // One byte more than the file holds, so that its end shows without growing (and copying) the
    // buffer; a file that grows meanwhile is still read whole.
    const auto size = static_cast<size_t>(st.st_size);
    bytes.resize(size + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const size_t wanted = bytes.size() - filled;
        const ssize_t n = ::read(fd, bytes.data() + filled, wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<size_t>(n);
        // A regular file that gives less than asked, once all it held is in, is at its end: no
        // second read to hear so (a file read for every engine of a run makes that count).
        if (filled >= size && static_cast<size_t>(n) < wanted)
            break;
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    writeFileAtomic(path, std::vector<std::string_view>{bytes}, access);
}

void writeFileAtomic(const std::filesystem::path& path, const std::vector<std::string_view>& pieces,
                     FileAccess access) {
    // A file the user made read-only stays protected, as it would be if written in place.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        fail("Cannot write", path);
    removeStaleTemporaries(path);
    Temporary temporary(path);
    if (temporary.fd() < 0)
        fail("Cannot write", path);
    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    // The temporary is made 0600, so a private file is never readable by others on the way.
    struct stat st {};
    if (access == FileAccess::OwnerOnly) {
        ::fchmod(temporary.fd(), 0600);
    } else if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(temporary.fd(), st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temporary.fd(), 0666 & ~mask);
    }
    // The bytes reach the disk before the new name does: after a power cut the file is either
    // the old one or the whole new one, never an empty file under the new name.
    if (!writeAll(temporary.fd(), pieces) || ::fsync(temporary.fd()) != 0 || !temporary.close())
        fail("Cannot write", path);
    if (::rename(temporary.name().c_str(), path.c_str()) != 0)
        fail("Cannot write", path);
    temporary.renamed();
    syncFolder(folderOf(path));
}

namespace {

// Where a chain of symbolic links ends (the name itself when it is none); a chain that loops
// stops after as many links as the system follows.
std::filesystem::path followLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)) || error)
            break;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : folderOf(path) / target;
    }
    return path;
}

void writeInPlace(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot write", path);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        fail("Cannot write", path);
    }
    if (::close(fd) != 0)
        fail("Cannot write", path);
}

} // namespace

void writeChosenFile(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = followLinks(path);
    struct stat st {};
    const bool regularFile = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (regularFile && ::access(folderOf(target).c_str(), W_OK | X_OK) != 0 &&
        ::access(target.c_str(), W_OK) == 0)
        writeInPlace(target, bytes);
    else
        writeFileAtomic(target, bytes);
}

void appendToFile(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fail("Cannot write", path);
    // One write, so that two writers' records cannot interleave. When it falls short (the disk
    // is full) the part written is taken back: the record lands whole or not at all, and the
    // next one is not glued to half of it.
    ssize_t n = 0;
    do
        n = ::write(fd, bytes.data(), bytes.size());
    while (n < 0 && errno == EINTR);
    int error = n < 0 ? errno : 0;
    if (n >= 0 && static_cast<size_t>(n) < bytes.size()) {
        const off_t start = ::lseek(fd, 0, SEEK_CUR) - n;
        if (!writeAll(fd, bytes.substr(static_cast<size_t>(n)))) {
            error = errno;
            if (::ftruncate(fd, start) != 0) {
                // Nothing more can be done: the part written stays.
            }
        }
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        fail("Cannot write", path);
    }
    if (::close(fd) != 0)
        fail("Cannot write", path);
}

} // namespace torvane
