#pragma once

#include "net/CurlWait.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

class Host;

// Error codes callers rely on; any other code is libcurl's own, with its text.
namespace ftperror {
inline constexpr int noSuchFile = 78;      // the server has no file of that name (a folder, say)
inline constexpr int tooLarge = 63;        // a file or listing past the size limit
inline constexpr int noServer = 152;       // no usable server name
inline constexpr int listingTooLong = 154; // more entries than the listing limit
inline constexpr int interrupted = 301;    // the action was abandoned (abort, idle)
} // namespace ftperror

// An action that failed: its code and text; what() is "code: text".
class FtpError : public std::runtime_error {
public:
    FtpError(int code, const std::string& text);
    int code() const { return code_; }
    const std::string& text() const { return text_; }

private:
    int code_;
    std::string text_;
};

// What the client reports while it works; called from inside its actions.
class FtpEvents {
public:
    enum class Direction { Command, Reply, Info };

    virtual ~FtpEvents() = default;
    // One line of the protocol dialogue, without its line end: a command sent (the password
    // masked), a reply line received, or a remark of the network library.
    virtual void protocolLine(Direction direction, std::string_view line) = 0;
    // A download's data: begins, has brought `bytes` so far, has ended complete.
    virtual void transferStarted() = 0;
    virtual void transferred(std::uint64_t bytes) = 0;
    virtual void transferEnded() = 0;
    // An error outside the actions that raise theirs (the logoff).
    virtual void errorEvent(int code, std::string_view text) = 0;
};

enum class TransferMode { Default, Ascii, Binary };

// An FTP client over libcurl with the shape of a classic FTP component: log on, list the current
// remote directory by name, download a file into memory, log off. One control connection serves
// every action from logon to logoff.
//
// Each action returns when it has finished, or throws FtpError. While it waits it calls
// Host::processEvents every few milliseconds; a Cancel handled there calls abort() or idle(),
// and the action ends at once.
//
// The password never leaves the client: the PASS command is reported as "PASS ****". TLS is asked
// for when the server offers it, for commands and data alike (PROT P); a server without it is
// spoken to in the clear, unless TLS is required: then it is left before the user name goes out.
class FtpClient {
public:
    FtpClient(Host& host, FtpEvents& events);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // The network library and its state, for the first line of a trace.
    static std::string libraryInfo();
    std::string libraryStatus() const;

    // "host" or "host:port"; the user and password of the account.
    void setServer(std::string host, std::string user, std::string password);
    // Ascii transfers as text (TYPE A), whose lines arrive with CR LF ends; Default and Binary
    // transfer the bytes as they are (TYPE I).
    void setTransferMode(TransferMode mode);
    TransferMode transferMode() const;
    void setTlsRequired(bool required);
    void setLimits(TransferLimits limits);
    // The largest file (or listing) a download takes, in bytes, and the most entries a listing
    // takes; past them the action fails with tooLarge or listingTooLong.
    void setMaxFileSize(std::size_t bytes);
    void setMaxListing(std::size_t entries);

    // Opens a new session (a session still open is dropped first) and logs on. Afterwards
    // remotePath() is the directory the account starts in ("" when the server does not say).
    void logon();
    const std::string& remotePath() const;
    // Moves to `path` (absolute, or relative to the start directory; "." and ".." resolved)
    // when the server has that directory; remotePath() is then the path.
    void changeDirectory(const std::string& path);
    // Lists remotePath() by name only (NLST), one call per entry in the server's order.
    void listDirectory(const std::function<void(const std::string& name)>& onEntry);
    // The bytes of `remoteFile` in remotePath().
    std::string download(const std::string& remoteFile);
    // Logs off and closes the session; a failure goes to FtpEvents::errorEvent.
    void logoff();

    // Abandons the action under way; it throws FtpError(interrupted). Nothing between actions.
    void abort();
    // Back to rest: abandons the action under way and drops the session without waiting for the
    // server.
    void idle();
    bool busy() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "/pub" + "new" style joins made into one path: "//" collapsed, "." dropped, ".." taken back,
// no trailing "/" (except the root itself). Relative paths stay relative.
std::string normaliseRemotePath(std::string_view path);

} // namespace torvane
