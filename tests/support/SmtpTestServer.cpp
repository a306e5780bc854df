#include "support/SmtpTestServer.h"

#include "util/FileIo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace torvane::test {

namespace {

// The server: binds a free loopback port, writes it to `port` once it listens, keeps every
// message in a folder of its own, and stops when its standard input closes (the test is gone).
constexpr std::string_view kServerScript = R"PY(
import asyncio, os, socket, sys
from aiosmtpd.smtp import SMTP

outdir, mode = sys.argv[1], sys.argv[2]
received = 0

def save(path, data):
    with open(path, 'wb') as f:
        f.write(data)

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if mode == 'refuse':
            return '550 5.1.1 <%s>: Recipient address rejected' % address
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        global received
        received += 1
        final = os.path.join(outdir, 'mail%04d' % received)
        work = final + '.tmp'
        os.makedirs(work)
        save(os.path.join(work, 'sender'), envelope.mail_from.encode('utf-8', 'surrogateescape'))
        save(os.path.join(work, 'recipients'),
             '\n'.join(envelope.rcpt_tos).encode('utf-8', 'surrogateescape'))
        save(os.path.join(work, 'data'), envelope.original_content)
        os.rename(work, final)
        return '250 Message accepted'

async def main():
    loop = asyncio.get_running_loop()
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(('127.0.0.1', 0))
    sock.listen(16)
    await loop.create_server(lambda: SMTP(Handler(), hostname='torvane-test'), sock=sock)
    save(os.path.join(outdir, 'port.tmp'), str(sock.getsockname()[1]).encode())
    os.rename(os.path.join(outdir, 'port.tmp'), os.path.join(outdir, 'port'))
    gone = loop.create_future()
    def stdin_readable():
        if not os.read(0, 4096) and not gone.done():
            gone.set_result(None)
    loop.add_reader(0, stdin_readable)
    await gone

asyncio.run(main())
)PY";

std::string python() {
    if (const char* chosen = std::getenv("TORVANE_PYTHON"))
        return chosen;
    // The system's interpreter has the distribution's aiosmtpd; one on PATH may not.
    if (::access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    return "python3";
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            if (start < text.size())
                lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return text;
}

// The header section unfolded: one entry per field, "Name: value".
std::vector<std::string> headerFields(std::string_view data) {
    std::vector<std::string> fields;
    for (const std::string& line : splitLines(data)) {
        if (line.empty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !fields.empty())
            fields.back() += line;
        else
            fields.push_back(line);
    }
    return fields;
}

} // namespace

std::vector<std::string> ReceivedMail::headers(std::string_view name) const {
    std::vector<std::string> values;
    const std::string wanted = lower(std::string(name)) + ":";
    for (const std::string& field : headerFields(data)) {
        if (lower(field.substr(0, wanted.size())) != wanted)
            continue;
        std::string value = field.substr(wanted.size());
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        values.push_back(value);
    }
    return values;
}

std::string ReceivedMail::header(std::string_view name) const {
    const auto values = headers(name);
    return values.empty() ? std::string() : values.front();
}

std::vector<std::string> ReceivedMail::headerNames() const {
    std::vector<std::string> names;
    for (const std::string& field : headerFields(data))
        names.push_back(field.substr(0, field.find(':')));
    return names;
}

std::vector<std::string> ReceivedMail::bodyLines() const {
    const size_t end = data.find("\r\n\r\n");
    if (end == std::string::npos)
        return {};
    return splitLines(std::string_view(data).substr(end + 4));
}

SmtpTestServer::SmtpTestServer(Mode mode) {
    dir_.write("server.py", kServerScript);
    std::filesystem::create_directories(dir_ / "mail");

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for the SMTP server");
    stdinPipe_ = fds[1];

    const std::string interpreter = python();
    const std::string script = (dir_ / "server.py").string();
    const std::string mailDir = (dir_ / "mail").string();
    const std::string log = (dir_ / "server.log").string();
    const std::string modeText = mode == Mode::RefuseRecipient ? "refuse" : "accept";
    char* argv[] = {const_cast<char*>(interpreter.c_str()), const_cast<char*>(script.c_str()),
                    const_cast<char*>(mailDir.c_str()), const_cast<char*>(modeText.c_str()),
                    nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        ::posix_spawnp(&pid_, interpreter.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (spawned != 0) {
        ::close(stdinPipe_);
        throw std::runtime_error("cannot start " + interpreter + " for the SMTP server");
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto port = readFile(dir_ / "mail" / "port")) {
            port_ = std::stoi(*port);
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string output = dir_.read("server.log");
    stop();
    throw std::runtime_error("the SMTP test server (aiosmtpd) did not start: " + output);
}

SmtpTestServer::~SmtpTestServer() {
    stop();
}

void SmtpTestServer::stop() {
    if (stdinPipe_ >= 0) {
        ::close(stdinPipe_);
        stdinPipe_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

std::string SmtpTestServer::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedMail> SmtpTestServer::messages() const {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "mail")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind("mail", 0) == 0 &&
            name.find('.') == std::string::npos)
            folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    std::vector<ReceivedMail> mails;
    for (const auto& folder : folders) {
        ReceivedMail mail;
        mail.sender = readFile(folder / "sender").value_or("");
        const std::string recipients = readFile(folder / "recipients").value_or("");
        size_t start = 0;
        while (start < recipients.size()) {
            size_t end = recipients.find('\n', start);
            if (end == std::string::npos)
                end = recipients.size();
            mail.recipients.push_back(recipients.substr(start, end - start));
            start = end + 1;
        }
        mail.data = readFile(folder / "data").value_or("");
        mails.push_back(std::move(mail));
    }
    return mails;
}

int SmtpTestServer::closedPort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot find a free loopback port");
    ::close(sock);
    return ntohs(address.sin_port);
}

} // namespace torvane::test
