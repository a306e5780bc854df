/*
 * Runs openssl three times to make a self-signed authority, a server key with its signing request,
 * and the server certificate signed by that authority. Each step reads files the earlier ones left
 * in the same temporary folder, so their order is fixed.
 */
#include "support/TestCertificates.h"

#include "support/ChildProcess.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace torvane::test {

namespace {

// The file names in `args` are relative and resolve in `folder`. A nonzero exit throws with
// openssl's error text.
void openssl(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    ChildProcess run("/usr/bin/openssl", args, folder);
    if (run.wait() != 0)
        throw std::runtime_error("openssl " + args.front() + " failed: " + run.errors());
}

} // namespace

const TestCertificates& TestCertificates::get() {
    // Built on the first call and destroyed at program exit, folder included. If the constructor
    // throws, the next call tries again.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates() {
    const auto& folder = dir_.path();
    // EC keys: quick to make, and TLS takes them everywhere.
    const std::vector<std::string> newKey = {"-newkey", "ec", "-pkeyopt",
                                             "ec_paramgen_curve:prime256v1", "-nodes"};
    std::vector<std::string> ca = {"req", "-x509"};
    ca.insert(ca.end(), newKey.begin(), newKey.end());
    ca.insert(ca.end(),
              {"-keyout", "ca.key", "-out", "ca.pem", "-days", "7", "-subj",
               "/CN=Torvane Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
               "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(ca, folder);

    // Without `-x509` this yields a signing request, not a certificate.
    std::vector<std::string> request = {"req"};
    request.insert(request.end(), newKey.begin(), newKey.end());
    request.insert(request.end(),
                   {"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    openssl(request, folder);

    dir_.write("server.ext", "basicConstraints=CA:FALSE\n"
                             "keyUsage=critical,digitalSignature\n"
                             "extendedKeyUsage=serverAuth\n"
                             "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-out", "server.pem", "-days", "7", "-extfile", "server.ext"},
            folder);
}

} // namespace torvane::test
