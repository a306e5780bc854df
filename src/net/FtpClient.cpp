#include "net/FtpClient.h"

#include "net/FtpText.h"

#include "host/Host.h"

#include <curl/curl.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace torvane {

namespace {

// The logoff waits this long at most for the server's goodbye: libcurl waits for it without
// giving the host a message point, and a server that does not answer should not hold the window.
constexpr std::chrono::seconds logoffReplyWait{5};

} // namespace

FtpError::FtpError(int code, const std::string& text)
    : std::runtime_error(std::to_string(code) + ": " + text), code_(code), text_(text) {}

struct FtpClient::Impl {
    enum class Action { Logon, CheckDirectory, List, Download, Logoff };

    Impl(Host& h, FtpEvents& e) : host(h), events(e) {
        initCurl();
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (!multi || !easy)
            throw std::runtime_error("libcurl cannot make an FTP handle");
    }

    ~Impl() {
        // Whatever session is still open ends without waiting for the server.
        dropSessions();
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    std::string baseUrl() const { return "ftp://" + server + "/"; }

    // The address of a file (or, for "", of the directory itself) in the current remote
    // directory. The start directory needs no path: the session is there after logon, and
    // libcurl goes back there itself on a session it reuses. Any other directory is named
    // whole, so that the server is asked for the path itself ("CWD /pub/new").
    std::string urlFor(std::string_view file) const {
        std::string url = baseUrl();
        if (!remotePath.empty() && remotePath != entryPath) {
            std::string_view path = remotePath;
            if (path.front() == '/') {
                url += "%2F";
                path.remove_prefix(1);
            }
            size_t start = 0;
            while (start < path.size()) {
                size_t end = path.find('/', start);
                if (end == std::string_view::npos)
                    end = path.size();
                if (end > start)
                    url += ftptext::percentEncode(path.substr(start, end - start)) + "/";
                start = end + 1;
            }
        }
        url += ftptext::percentEncode(file);
        return url;
    }

    void configure(Action what, const std::string& url) {
        // Reset keeps the multi handle's cached session, so the next action goes on over the
        // same control connection.
        curl_easy_reset(easy);
        errorBuffer[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
#else
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_FTP);
#endif
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PROXY, ""); // not even one from the environment
        // The server's certificate is checked against the system's authorities, or those of the
        // bundle that CURL_CA_BUNDLE names, as for curl itself (a private update server).
        if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle && *bundle)
            curl_easy_setopt(easy, CURLOPT_CAINFO, bundle);
        if (!user.empty()) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
        }
        // Encryption when the server offers it, so the password need not cross in the clear;
        // once in use it covers the data connections too (PROT P).
        curl_easy_setopt(easy, CURLOPT_USE_SSL,
                         static_cast<long>(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        // Data connections go to the server's own address, whatever its PASV reply names.
        curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, mode == TransferMode::Ascii ? 1L : 0L);

        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Impl::onOpenSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Impl::onCloseSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

        applyTransferLimits(easy, limits);
        // A server that stops answering commands is given up as a stalled transfer is.
        if (what == Action::Logoff)
            curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                             static_cast<long>(logoffReplyWait.count()));
        else if (limits.stall.count() > 0)
            curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                             static_cast<long>(limits.stall.count()));

        switch (what) {
        case Action::Logon:
            tlsInUse = false;
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            break;
        case Action::CheckDirectory:
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            break;
        case Action::List:
            curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, 1L);
            break;
        case Action::Download:
            if (maxFileSize != SIZE_MAX)
                curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(maxFileSize));
            break;
        case Action::Logoff:
            // The session closes when this action ends, which sends QUIT.
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
            break;
        }
    }

    // Runs one action to its end. Throws FtpError when it fails or is abandoned.
    void perform(Action what, const std::string& url) {
        if (inAction)
            throw std::logic_error("FtpClient: an action is already under way");
        configure(what, url);
        action = what;
        abandoned = false;
        callbacks.reset();
        received.clear();
        bytes = 0;
        listingBytes = 0;
        entries = 0;
        started = false;
        overLimit = false;
        tooMany = false;
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            throw std::runtime_error("libcurl cannot start the FTP action");
        inAction = true;

        // However the wait ends, the handle leaves the multi stack; one taken off before its
        // transfer is done closes its connection at once, without waiting for the server.
        struct Finish {
            Impl& impl;
            ~Finish() {
                curl_multi_remove_handle(impl.multi, impl.easy);
                impl.inAction = false;
            }
        };
        std::optional<CURLcode> code;
        {
            Finish finish{*this};
            code = waitForTransfer(multi, host, [this] { return abandoned || callbacks.failed(); });
        }
        callbacks.rethrowIfFailed();
        if (!code)
            throw FtpError(ftperror::interrupted, "Interrupted");
        if (tooMany)
            throw FtpError(ftperror::listingTooLong, "The listing holds more than " +
                                                         std::to_string(maxListing) + " entries");
        if (overLimit || *code == CURLE_FILESIZE_EXCEEDED)
            throw FtpError(
                ftperror::tooLarge,
                std::string(what == Action::List ? "Listing larger than " : "File larger than ") +
                    std::to_string(maxFileSize) + " bytes");
        if (*code == CURLE_USE_SSL_FAILED && tlsRequired)
            throw FtpError(static_cast<int>(*code),
                           "The server does not offer TLS, which UpdateTls=require demands; "
                           "nothing was sent to log on");
        if (*code != CURLE_OK)
            throw FtpError(static_cast<int>(*code),
                           transferErrorText(easy, *code, errorBuffer, limits));
    }

    // Ends every open connection on our side, so that libcurl finds it dead and closes it
    // without a QUIT it would wait for.
    void dropSessions() {
        for (const curl_socket_t fd : sockets)
            ::shutdown(fd, SHUT_RDWR);
    }

    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* impl = static_cast<Impl*>(self);
        FtpEvents::Direction direction;
        switch (type) {
        case CURLINFO_TEXT:
            direction = FtpEvents::Direction::Info;
            break;
        case CURLINFO_HEADER_IN:
            direction = FtpEvents::Direction::Reply;
            break;
        case CURLINFO_HEADER_OUT:
            direction = FtpEvents::Direction::Command;
            break;
        default:
            return 0; // data and TLS records are not part of the dialogue
        }
        impl->callbacks.run([&] { impl->trail(direction, std::string_view(data, size)); });
        return 0;
    }

    void trail(FtpEvents::Direction direction, std::string_view text) {
        while (!text.empty()) {
            const size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            while (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty())
                continue;
            if (direction == FtpEvents::Direction::Info && ftptext::showsMemoryAddress(line))
                continue;
            if (direction == FtpEvents::Direction::Reply && line.starts_with("234"))
                tlsInUse = true; // AUTH TLS granted
            if (direction == FtpEvents::Direction::Command && ftptext::isPassCommand(line))
                line = "PASS ****";
            events.protocolLine(direction, line);
        }
    }

    static size_t onData(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const std::string_view piece(data, size * count);
        const bool ok = impl->callbacks.run([&] {
            if (impl->action == Action::List)
                impl->takeListing(piece);
            else
                impl->takeFile(piece);
        });
        return ok && !impl->overLimit && !impl->tooMany ? size * count : 0;
    }

    void takeFile(std::string_view piece) {
        if (received.size() + piece.size() > maxFileSize) {
            overLimit = true;
            return;
        }
        received.append(piece);
        bytes += piece.size();
        if (!started) {
            started = true;
            events.transferStarted();
        }
        events.transferred(bytes);
    }

    void takeListing(std::string_view piece) {
        listingBytes += piece.size();
        if (listingBytes > maxFileSize) {
            overLimit = true;
            return;
        }
        received.append(piece);
        size_t start = 0;
        for (size_t end; !tooMany && (end = received.find('\n', start)) != std::string::npos;
             start = end + 1)
            takeEntry(std::string_view(received).substr(start, end - start));
        received.erase(0, start);
    }

    void takeEntry(std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            return;
        if (++entries > maxListing) {
            tooMany = true;
            return;
        }
        (*onEntry)(std::string(line));
    }

    static curl_socket_t onOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
        auto* impl = static_cast<Impl*>(self);
        const curl_socket_t fd =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd != CURL_SOCKET_BAD)
            impl->sockets.insert(fd);
        return fd;
    }

    static int onCloseSocket(void* self, curl_socket_t fd) {
        static_cast<Impl*>(self)->sockets.erase(fd);
        return ::close(fd);
    }

    Host& host;
    FtpEvents& events;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::set<curl_socket_t> sockets; // every socket libcurl holds open for us

    std::string server;
    std::string user;
    std::string password;
    TransferMode mode = TransferMode::Default;
    bool tlsRequired = false;
    bool tlsInUse = false;
    TransferLimits limits = transferLimits();
    std::size_t maxFileSize = SIZE_MAX;
    std::size_t maxListing = SIZE_MAX;
    std::string entryPath;  // where the session started
    std::string remotePath; // the current remote directory

    // The action under way.
    Action action = Action::Logon;
    bool inAction = false;
    bool abandoned = false;
    CallbackGuard callbacks;
    std::string received; // a download's bytes, or the listing's unfinished line
    std::uint64_t bytes = 0;
    std::size_t listingBytes = 0;
    std::size_t entries = 0;
    bool started = false;
    bool overLimit = false;
    bool tooMany = false;
    const std::function<void(const std::string&)>* onEntry = nullptr;
};

FtpClient::FtpClient(Host& host, FtpEvents& events) : impl_(std::make_unique<Impl>(host, events)) {}

FtpClient::~FtpClient() = default;

std::string FtpClient::libraryInfo() {
    initCurl();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    std::string text = std::string("libcurl/") + info->version;
    if (info->ssl_version)
        text += std::string(" ") + info->ssl_version;
    return text;
}

std::string FtpClient::libraryStatus() const {
    return "Running";
}

void FtpClient::setServer(std::string host, std::string user, std::string password) {
    impl_->server = std::move(host);
    impl_->user = std::move(user);
    impl_->password = std::move(password);
}

void FtpClient::setTransferMode(TransferMode mode) {
    impl_->mode = mode;
}

void FtpClient::setTlsRequired(bool required) {
    impl_->tlsRequired = required;
}

TransferMode FtpClient::transferMode() const {
    return impl_->mode;
}

void FtpClient::setLimits(TransferLimits limits) {
    impl_->limits = limits;
}

void FtpClient::setMaxFileSize(std::size_t bytes) {
    impl_->maxFileSize = bytes;
}

void FtpClient::setMaxListing(std::size_t entries) {
    impl_->maxListing = entries;
}

const std::string& FtpClient::remotePath() const {
    return impl_->remotePath;
}

bool FtpClient::busy() const {
    return impl_->inAction;
}

void FtpClient::logon() {
    Impl& impl = *impl_;
    if (!ftptext::isServerName(impl.server))
        throw FtpError(ftperror::noServer, "No server specified.");
    impl.dropSessions();
    impl.entryPath.clear();
    impl.remotePath.clear();
    impl.perform(Impl::Action::Logon, impl.baseUrl());
    const char* entry = nullptr;
    if (curl_easy_getinfo(impl.easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        impl.entryPath = entry;
    impl.remotePath = impl.entryPath;
}

void FtpClient::changeDirectory(const std::string& path) {
    Impl& impl = *impl_;
    if (!ftptext::isServerName(impl.server))
        throw FtpError(ftperror::noServer, "No server specified.");
    std::string previous = std::exchange(impl.remotePath, normaliseRemotePath(path));
    try {
        impl.perform(Impl::Action::CheckDirectory, impl.urlFor(""));
    } catch (...) {
        impl.remotePath = std::move(previous);
        throw;
    }
}

void FtpClient::listDirectory(const std::function<void(const std::string& name)>& onEntry) {
    Impl& impl = *impl_;
    if (!ftptext::isServerName(impl.server))
        throw FtpError(ftperror::noServer, "No server specified.");
    impl.onEntry = &onEntry;
    impl.perform(Impl::Action::List, impl.urlFor(""));
    // The last entry may come without a line end.
    impl.takeEntry(impl.received);
    impl.received.clear();
    if (impl.tooMany)
        throw FtpError(ftperror::listingTooLong, "The listing holds more than " +
                                                     std::to_string(impl.maxListing) + " entries");
}

std::string FtpClient::download(const std::string& remoteFile) {
    Impl& impl = *impl_;
    if (!ftptext::isServerName(impl.server))
        throw FtpError(ftperror::noServer, "No server specified.");
    // Without a file name the address would name the directory, and libcurl would fetch its
    // listing instead.
    if (remoteFile.empty())
        throw FtpError(CURLE_URL_MALFORMAT, "No remote file specified.");
    impl.perform(Impl::Action::Download, impl.urlFor(remoteFile));
    if (!impl.started)
        impl.events.transferStarted();
    impl.events.transferEnded();
    std::string bytes = std::exchange(impl.received, std::string());
    return impl.mode == TransferMode::Ascii ? ftptext::withNetworkLineEnds(bytes) : bytes;
}

void FtpClient::logoff() {
    Impl& impl = *impl_;
    if (impl.sockets.empty() || !ftptext::isServerName(impl.server))
        return; // no session to end
    if (impl.tlsInUse) {
        // libcurl (7.88) can read a failed TLS read's length as a reply at QUIT and crash or
        // spin, so a TLS session ends as an abandoned one does, without QUIT: the server sees
        // the connection close.
        impl.dropSessions();
        return;
    }
    try {
        impl.perform(Impl::Action::Logoff, impl.urlFor(""));
    } catch (const FtpError& error) {
        if (error.code() != ftperror::interrupted)
            impl.events.errorEvent(error.code(), error.text());
    }
}

void FtpClient::abort() {
    if (impl_->inAction)
        impl_->abandoned = true;
}

void FtpClient::idle() {
    abort();
    impl_->dropSessions();
}

} // namespace torvane
