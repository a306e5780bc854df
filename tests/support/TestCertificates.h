#pragma once

#include "support/TempDir.h"

#include <filesystem>

namespace torvane::test {

// A certificate authority made for the tests with openssl, and a server certificate it signed
// for 127.0.0.1 and localhost: what a TLS peer on loopback needs for its certificate to be
// checked like any other. Made once per test program and kept until it ends.
class TestCertificates {
public:
    static const TestCertificates& get();

    std::filesystem::path authority() const { return dir_ / "ca.pem"; } // to trust
    std::filesystem::path certificate() const { return dir_ / "server.pem"; }
    std::filesystem::path key() const { return dir_ / "server.key"; }

private:
    TestCertificates();

    TempDir dir_;
};

} // namespace torvane::test
