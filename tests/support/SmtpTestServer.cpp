/*
 * Runs an embedded aiosmtpd script in a child process and talks to it only through SMTP and files
 * in the server's folder. The script writes a message's parts into `mailNNNN.tmp` and renames the
 * folder once it is complete; `messages` reads the renamed folders back in order. AUTH and MAIL
 * commands leave one byte each in two note files, whose sizes are the counters. Nothing is cached:
 * a later call sees whatever has arrived by then. The script runs until its standard input reaches
 * end of file.
 */
#include "support/SmtpTestServer.h"

#include "support/TestCertificates.h"

#include "util/FileIo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace torvane::test {

namespace {

// The server (see PythonServer): keeps each message in a folder of its own under its folder.
constexpr std::string_view kServerScript = R"PY(
import asyncio, os, socket, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

outdir, mode, security, cert, key, user, password = sys.argv[1:8]
received = 0

def save(path, data):
    with open(path, 'wb') as f:
        f.write(data)

def note(name):
    with open(os.path.join(outdir, name), 'ab') as f:
        f.write(b'x')

def authenticator(server, session, envelope, mechanism, auth_data):
    if (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
            and auth_data.password == password.encode()):
        return AuthResult(success=True, auth_data=auth_data)
    return AuthResult(success=False, handled=False)

# Counts the AUTH and MAIL commands that arrive, taken or refused.
class CountingSMTP(SMTP):
    async def smtp_AUTH(self, arg):
        note('logins')
        await super().smtp_AUTH(arg)

    async def smtp_MAIL(self, arg):
        note('mails')
        await super().smtp_MAIL(arg)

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
        encrypted = (session.ssl is not None
                     or server.transport.get_extra_info('ssl_object') is not None)
        save(os.path.join(work, 'tls'), b'1' if encrypted else b'0')
        given = session.auth_data if session.authenticated else None
        save(os.path.join(work, 'login'),
             given.login if isinstance(given, LoginPassword) else b'')
        os.rename(work, final)
        return '250 Message accepted'

async def main():
    loop = asyncio.get_running_loop()
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(('127.0.0.1', 0))
    sock.listen(16)
    context = None
    if security != 'plain':
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
    options = dict(hostname='torvane-test')
    if user:
        options.update(authenticator=authenticator, auth_required=True,
                       auth_require_tls=security == 'starttls')
    if security == 'starttls':
        options.update(tls_context=context, require_starttls=True)
    await loop.create_server(lambda: CountingSMTP(Handler(), **options), sock=sock,
                             ssl=context if security == 'tls' else None)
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

// Splits at CR LF only, so a lone LF stays inside its line. Empty lines in the middle are kept,
// but a closing CR LF adds no empty entry: "a\r\n\r\nb\r\n" gives "a", "", "b", and an empty text
// gives no lines.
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

// Changes ASCII letters only, whatever the locale, and leaves the bytes of UTF-8 text as they are.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return text;
}

// The header section unfolded: one entry per field, "Name: value".
std::vector<std::string> headerFields(std::string_view data) {
    std::vector<std::string> fields;
    for (const std::string& line : splitLines(data)) {
        // The first empty line ends the headers; without this stop, body lines would be taken for
        // fields.
        if (line.empty())
            break;
        // A continuation line joins the field before it with its leading blank kept, so "Subject:
        // a" followed by " b" becomes "Subject: a b". With no field before it, such a line is
        // stored as a field of its own.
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
    // The colon is part of the match, so asking for "Content" does not find "Content-Type:
    // text/plain".
    const std::string wanted = lower(std::string(name)) + ":";
    for (const std::string& field : headerFields(data)) {
        if (lower(field.substr(0, wanted.size())) != wanted)
            continue;
        std::string value = field.substr(wanted.size());
        // Only the one customary space after the colon goes; further blanks belong to the value,
        // so a test can see them.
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

// Names keep their case and their repeats. A line without a colon comes back whole, since `find`
// then gives npos and `substr` takes everything.
std::vector<std::string> ReceivedMail::headerNames() const {
    std::vector<std::string> names;
    for (const std::string& field : headerFields(data))
        names.push_back(field.substr(0, field.find(':')));
    return names;
}

std::vector<std::string> ReceivedMail::bodyLines() const {
    // The four bytes are the end of the last header line plus the empty line. Data without them
    // has no body, and the result is empty.
    const size_t end = data.find("\r\n\r\n");
    if (end == std::string::npos)
        return {};
    return splitLines(std::string_view(data).substr(end + 4));
}

namespace {

// The script unpacks exactly seven arguments, the folder first; these are the other six, in the
// script's order. Adding or moving one here means changing the unpacking there too.
std::vector<std::string> serverArguments(const SmtpTestServer::Options& options) {
    using Security = SmtpTestServer::Security;
    std::string certificate;
    std::string key;
    // A plain server never asks for the certificates, so tests without TLS do not run openssl. The
    // two paths stay empty, and the script does not load them in that case.
    if (options.security != Security::Plain) {
        certificate = TestCertificates::get().certificate().string();
        key = TestCertificates::get().key().string();
    }
    // These words, like "refuse" below, are compared literally in the script and must match its
    // spelling.
    const char* security = options.security == Security::Plain      ? "plain"
                           : options.security == Security::StartTls ? "starttls"
                                                                    : "tls";
    return {options.mode == SmtpTestServer::Mode::RefuseRecipient ? "refuse" : "accept",
            security,
            certificate,
            key,
            options.user,
            options.password};
}

// The script appends one byte for each command, so the file's size is the count: three logins
// leave three bytes. Before the first command there is no file, which counts as 0.
int countNotes(const std::filesystem::path& file) {
    return static_cast<int>(readFile(file).value_or("").size());
}

} // namespace

// With an empty user the script sets up no authenticator and takes mail without a login.
SmtpTestServer::SmtpTestServer(Mode mode)
    : SmtpTestServer(Options{mode, Security::Plain, {}, {}}) {}

SmtpTestServer::SmtpTestServer(const Options& options)
    : server_("SMTP test server (aiosmtpd)", kServerScript, serverArguments(options)) {}

// The note is written before the password is checked, so a refused login counts as well.
int SmtpTestServer::loginAttempts() const {
    return countNotes(server_.folder() / "logins");
}

int SmtpTestServer::mailCommands() const {
    return countNotes(server_.folder() / "mails");
}

std::string SmtpTestServer::address() const {
    return "127.0.0.1:" + std::to_string(port());
}

std::vector<ReceivedMail> SmtpTestServer::messages() const {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(server_.folder())) {
        const std::string name = entry.path().filename().string();
        // A dot marks a folder still being filled, such as `mail0001.tmp`, and skipping it keeps
        // half-written messages out. The directory check matters too: the counter file `mails`
        // begins with the same four letters.
        if (entry.is_directory() && name.rfind("mail", 0) == 0 &&
            name.find('.') == std::string::npos)
            folders.push_back(entry.path());
    }
    // Directory iteration has no set order. The numbers are padded to four digits, so sorting by
    // name is sorting by arrival (`mail0002` before `mail0010`) up to message 9999.
    std::sort(folders.begin(), folders.end());
    std::vector<ReceivedMail> mails;
    for (const auto& folder : folders) {
        ReceivedMail mail;
        mail.sender = readFile(folder / "sender").value_or("");
        const std::string recipients = readFile(folder / "recipients").value_or("");
        size_t start = 0;
        // The script joins recipients with a line feed and puts none at the end. For "a\nb" the
        // loop takes "a", moves `start` to 2, takes "b" and stops with `start` at 4, past the size
        // of 3. An empty file gives no recipients.
        while (start < recipients.size()) {
            size_t end = recipients.find('\n', start);
            if (end == std::string::npos)
                end = recipients.size();
            mail.recipients.push_back(recipients.substr(start, end - start));
            start = end + 1;
        }
        mail.data = readFile(folder / "data").value_or("");
        mail.overTls = readFile(folder / "tls").value_or("") == "1";
        mail.login = readFile(folder / "login").value_or("");
        mails.push_back(std::move(mail));
    }
    return mails;
}

// Binding to port 0 makes the kernel pick a free port, which getsockname then reads back. The
// socket never listens and is closed before the return, so a connection to the port finds no
// server. Nothing reserves the number afterwards; use it soon.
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
    // The socket address holds the port in network byte order.
    return ntohs(address.sin_port);
}

} // namespace torvane::test
