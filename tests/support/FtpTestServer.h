#pragma once

#include "support/PythonServer.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::test {

// A real FTP server (Python's pyftpdlib) on a free loopback port, for the life of the object,
// with one account (`kUser`, `kPassword`) that starts in a folder of its own.
//
// Two things real servers do now and then are put within the test's reach:
//  - a file whose name starts with "broken" is sent half and then the server drops the data
//    connection ("426 ... transfer aborted");
//  - `listAlso` adds names to every listing that no file behind it could have ("a/b", "..").
// A slow server sends file data at about 32 KB a second. A TLS server offers AUTH TLS with a
// certificate of its own for 127.0.0.1 (`certificate()`, to be trusted through CURL_CA_BUNDLE).
class FtpTestServer {
public:
    static constexpr const char* kUser = "torvane";
    static constexpr const char* kPassword = "upd4te-s3cret";

    enum class Speed { Normal, Slow };
    enum class Security { Plain, Tls };

    explicit FtpTestServer(Speed speed = Speed::Normal, Security security = Security::Plain);
    std::filesystem::path certificate() const;

    int port() const { return server_.port(); }
    // "127.0.0.1:PORT", the form of the Host setting.
    std::string address() const;
    // The [Update] section of data/hosts.tvx that points at this server.
    std::string hostsSection() const;

    // A file in the account's start folder.
    void put(std::string_view name, std::string_view bytes) const;
    const std::filesystem::path& root() const { return root_.path(); }
    // Names every listing gives after the real ones (it sorts them all together).
    void listAlso(const std::vector<std::string>& names) const;

    // The server's own log, for a test that fails.
    std::string log() const { return server_.log(); }

private:
    TempDir root_;
    PythonServer server_;
};

} // namespace torvane::test
