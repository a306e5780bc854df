/*
 * Runs an FTP server as a Python script in a child process and lets a test shape what it serves.
 * The script and this class share two folders: the account's start folder, where put leaves files,
 * and the server's own folder, which carries the port, the certificate and the extra names.
 * Changes to either are seen by the running server, since it reads them from disk on request.
 */
#include "support/FtpTestServer.h"

#include "util/FileIo.h"

namespace torvane::test {

namespace {

// The script binds port 0 so that the system picks a free port, and it listens before it publishes
// the number. The number is written to port.tmp and renamed, so a reader that finds `port` never
// sees half of it. When standard input closes, the script exits.
constexpr std::string_view kServerScript = R"PY(
import logging, os, socket, sys, threading
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

folder, root, user, password, speed, security = sys.argv[1:7]
logging.basicConfig(level=logging.INFO, stream=sys.stderr)

def extra_names():
    try:
        with open(os.path.join(folder, 'extra-names'), 'rb') as f:
            text = f.read().decode('utf8')
    except FileNotFoundError:
        return []
    return [name for name in text.split('\n') if name]

class ListingFS(AbstractedFS):
    def listdir(self, path):
        return list(super().listdir(path)) + extra_names()

class Dropping:
    """Sends the first half of a file, then fails, which drops the data connection."""
    def __init__(self, data):
        self.parts = [data[:len(data) // 2]]
    def more(self):
        if self.parts:
            return self.parts.pop()
        raise RuntimeError('the test server drops the data connection')

Base = FTPHandler
if security == 'tls':
    import subprocess
    from pyftpdlib.handlers import TLS_FTPHandler
    cert = os.path.join(folder, 'cert.pem')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
                    '-keyout', cert, '-out', cert, '-subj', '/CN=127.0.0.1',
                    '-addext', 'subjectAltName=IP:127.0.0.1'], check=True, capture_output=True)
    TLS_FTPHandler.certfile = cert
    Base = TLS_FTPHandler

class Handler(Base):
    abstracted_fs = ListingFS
    banner = 'Torvane test FTP server ready.'
    def ftp_RETR(self, file):
        if os.path.basename(file).startswith('broken'):
            with open(file, 'rb') as f:
                data = f.read()
            self.push_dtp_data(Dropping(data), isproducer=True, cmd='RETR')
            return file
        return super().ftp_RETR(file)

class Slow(ThrottledDTPHandler):
    read_limit = 32768
    write_limit = 32768

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elr')
Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0.1
if speed == 'slow':
    Handler.dtp_handler = Slow

sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
sock.bind(('127.0.0.1', 0))
sock.listen(16)
server = FTPServer(sock, Handler)
with open(os.path.join(folder, 'port.tmp'), 'w') as f:
    f.write(str(sock.getsockname()[1]))
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))

def watch_stdin():
    while os.read(0, 4096):
        pass
    os._exit(0)

threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
)PY";

} // namespace

// The script reads six arguments, its own folder first; the five given here must keep the order of
// its unpacking line. root_ is declared before server_, so the folder exists when the server
// starts.
FtpTestServer::FtpTestServer(Speed speed, Security security)
    : server_("FTP test server (pyftpdlib)", kServerScript,
              {root_.path().string(), kUser, kPassword, speed == Speed::Slow ? "slow" : "normal",
               security == Security::Tls ? "tls" : "plain"}) {}

// The file exists only for a Tls server, which makes it before publishing the port.
std::filesystem::path FtpTestServer::certificate() const {
    return server_.folder() / "cert.pem";
}

std::string FtpTestServer::address() const {
    return "127.0.0.1:" + std::to_string(port());
}

std::string FtpTestServer::hostsSection() const {
    return "[Update]\r\nHost=" + address() + "\r\nUser=" + kUser + "\r\nPassword=" + kPassword +
           "\r\n\r\n";
}

// Written straight to disk, because the account may only list, change folder and read.
void FtpTestServer::put(std::string_view name, std::string_view bytes) const {
    root_.write(name, bytes);
}

// The script opens this file anew for each listing, so names take effect without a restart. It
// splits at newlines and drops empty names.
void FtpTestServer::listAlso(const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    writeFileAtomic(server_.folder() / "extra-names", text);
}

} // namespace torvane::test
