/*
 * Sends one mail over SMTP with libcurl, on the caller's thread, and reports each stage to a
 * status sink. send checks the server and login settings, composes the message and drives a multi
 * handle in short slices so that the host's events run and the send can be given up. Meanwhile
 * libcurl's callbacks share one Transfer: they feed it the message, watch the server's replies and
 * note the socket. When the loop ends, send reads that record to choose between success,
 * abandonment, a refused recipient and a general failure.
 */
#include "net/SmtpMailer.h"

#include "util/CurlUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/socket.h>

namespace torvane {

namespace {

// The longest one poll waits, and so roughly how long an idle connection can delay the host's
// events and the check for giving up.
constexpr int kWaitSliceMs = 50;
constexpr long kConnectTimeoutSeconds = 30;
// Limits the wait for each server reply, not the length of the whole send.
constexpr long kResponseTimeoutSeconds = 60;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the libcurl callbacks learn during one send.
struct Transfer {
    explicit Transfer(MailStatusSink& sink) : status(sink) {}

    MailStatusSink& status;
    std::string data;
    // Bytes of data already handed to libcurl; stays between 0 and data.size().
    size_t offset = 0;
    // Set by the first 220. A server also answers STARTTLS with 220, and the flag keeps that from
    // reporting Prepare twice.
    bool greeted = false;
    bool sendingStarted = false;
    // Starts at -1, which no percentage equals, so the first read always reports progress.
    int lastPercent = -1;
    std::string lastCommand; // verb of the last command sent: "MAIL", "RCPT", "DATA", ...
    bool recipientRefused = false;
    std::string refusal;        // the server's answer to the refused recipient
    std::string lastErrorReply; // the server's last 4xx or 5xx answer
    // The socket libcurl opened last, kept so that a failed send can shut it down; CURL_SOCKET_BAD
    // until there is one.
    curl_socket_t socket = CURL_SOCKET_BAD;
};

// libcurl calls this for a new socket before connecting it; a return other than CURL_SOCKOPT_OK
// could stop the connection.
int noteSocket(void* user, curl_socket_t socket, curlsocktype) {
    static_cast<Transfer*>(user)->socket = socket;
    return CURL_SOCKOPT_OK;
}

// Hands libcurl the next piece of the message. With 40000 bytes and a buffer of 16384, the offset
// goes to 16384, 32768 and 40000, reported as 40, 81 and 100 percent. A further call copies
// nothing and returns 0, which libcurl takes as the end of the data.
size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (!transfer.sendingStarted) {
        transfer.sendingStarted = true;
        transfer.status.mailStatus(mailStatusFor(MailEvent::Sending));
    }
    const size_t n = std::min(size * count, transfer.data.size() - transfer.offset);
    std::memcpy(buffer, transfer.data.data() + transfer.offset, n);
    transfer.offset += n;
    const int percent = transfer.data.empty()
                            ? 100
                            : static_cast<int>(transfer.offset * 100 / transfer.data.size());
    // Small pieces of a large message often round to the same percentage, which is reported once.
    if (percent != transfer.lastPercent) {
        transfer.lastPercent = percent;
        transfer.status.mailStatus(mailStatusFor(MailEvent::Progress, percent));
    }
    return n;
}

std::string trimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return std::string(line);
}

// Takes one reply line. Lines that do not begin with three digits are ignored. "550 No such user"
// gives 5*100 + 5*10 + 0 = 550, an error, and if the last command was RCPT it marks the recipient
// as refused. In a reply of several lines the last error line wins.
void serverReply(Transfer& transfer, std::string_view line) {
    if (line.size() < 3 ||
        !std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (!transfer.greeted && code == 220) {
        transfer.greeted = true;
        transfer.status.mailStatus(mailStatusFor(MailEvent::Prepare));
    }
    if (code >= 400) {
        transfer.lastErrorReply = trimLineEnd(line);
        if (transfer.lastCommand == "RCPT") {
            transfer.recipientRefused = true;
            // Kept apart from lastErrorReply, which the error reply to a later command would
            // overwrite.
            transfer.refusal = transfer.lastErrorReply;
        }
    }
}

// The protocol dialogue, watched only to tell which command the server refused.
int watchDialogue(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        // The first four bytes name the command: "rcpt TO:<...>" becomes "RCPT", the form
        // serverReply compares with.
        std::string verb(text.substr(0, std::min<size_t>(4, text.size())));
        std::transform(verb.begin(), verb.end(), verb.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
        transfer.lastCommand = verb;
    } else if (type == CURLINFO_HEADER_IN) {
        // One call may bring several lines. "250-A\r\n250 B\r\n" is cut at offset 7 into two; a
        // last piece without a line end is passed on as it is.
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            end = end == std::string_view::npos ? text.size() : end + 1;
            serverReply(transfer, text.substr(start, end - start));
            start = end;
        }
    }
    // libcurl requires 0 from a debug callback.
    return 0;
}

std::string smtpUrl(const SmtpEndpoint& endpoint, SmtpSecurity security) {
    const CurlUrl url(curl_url());
    const std::string port = std::to_string(endpoint.port);
    const char* scheme = security == SmtpSecurity::Tls ? "smtps" : "smtp";
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, endpoint.host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK)
        return {};
    return curlUrlPart(url.get(), CURLUPART_URL).value_or(std::string());
}

// SMTP puts the envelope addresses of MAIL FROM and RCPT TO in angle brackets.
std::string angleAddress(std::string_view address) {
    return "<" + cleanAddress(address) + ">";
}

// The host as the user wrote it, for messages: without the brackets of an IPv6 address.
std::string hostForMessages(const SmtpEndpoint& endpoint) {
    const std::string& host = endpoint.host;
    // "[::1]" becomes "::1"; a bare "[]" is left alone, as nothing would remain of it.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

// What a failed send says, for the failures a user can act on; the rest keep libcurl's words.
// The server's last refusal is added where it tells why.
std::string failureText(CURLcode code, const char* curlText, const Transfer& transfer,
                        const SmtpEndpoint& endpoint, const MailMessage& message) {
    const std::string host = hostForMessages(endpoint);
    // Ready to append: a space and the reply in parentheses, or nothing when the server gave no
    // error reply.
    const std::string reply =
        transfer.lastErrorReply.empty() ? std::string() : " (" + transfer.lastErrorReply + ")";
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        return "the server at " + host + " does not offer STARTTLS";
    case CURLE_LOGIN_DENIED:
        return "The server at " + host + " refused the login of " + cleanAddress(message.user) +
               reply;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return "The certificate of the server at " + host + " cannot be trusted: " + curlText;
    default:
        return curlText + reply;
    }
}

// Reports the Error status and builds the matching result in one step. Only the error text is
// filled in; the caller sets any other flag, as the abandoned case does.
MailSendResult failure(MailStatusSink& status, std::string error) {
    status.mailStatus(mailStatusFor(MailEvent::Error));
    MailSendResult result;
    result.error = std::move(error);
    return result;
}

// Keeps `sending` true for the length of one send.
class SendingFlag {
public:
    explicit SendingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag on every way out of send, early returns and exceptions included. The flag is
    // held by reference and must outlive this object.
    ~SendingFlag() { flag_ = false; }
    SendingFlag(const SendingFlag&) = delete;
    SendingFlag& operator=(const SendingFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

// Gives each event its fixed text and percentage. Only Progress uses the percent argument, clamped
// so that 140 becomes 100; a -1 lies outside that range and marks an event without a percentage.
MailStatus mailStatusFor(MailEvent event, int percent) {
    switch (event) {
    case MailEvent::Start:
        return {event, "", 10};
    case MailEvent::Open:
        return {event, "Opening Connection", 20};
    case MailEvent::Prepare:
        return {event, "Preparing Message", -1};
    case MailEvent::Sending:
        return {event, "Sending Mail", 30};
    case MailEvent::Progress:
        return {event, "", std::clamp(percent, 0, 100)};
    case MailEvent::MailSent:
        return {event, "Mail Sent", -1};
    case MailEvent::AddressRejected:
        return {event, "Address Rejected", -1};
    case MailEvent::Error:
        return {event, "Error Sending Mail", -1};
    case MailEvent::Closing:
        return {event, "Closing Connection", 40};
    case MailEvent::Closed:
        return {event, "Connection Closed", 100};
    }
    return {event, "", -1};
}

// Blocks until the mail is sent, refused, failed or given up. A successful send reports Open first
// and MailSent, Closing and Closed last, with the callbacks' statuses in between. Failures come
// back in the result together with a status, rather than as an exception raised here.
MailSendResult SmtpMailer::send(const MailMessage& message, MailStatusSink& status,
                                const std::function<bool()>& abandoned) {
    SendingFlag sendingFlag(sending_);
    // Forgets an abandon request made before this send, which would otherwise end it after the
    // first poll.
    abandonRequested_ = false;
    status.mailStatus(mailStatusFor(MailEvent::Open));

    const std::optional<SmtpEndpoint> endpoint =
        parseSmtpServer(message.server, defaultSmtpPort(message.security));
    // A server that cannot be parsed and one that makes no valid address both end as an empty url,
    // so one check covers them. Past it, endpoint always holds a value.
    const std::string url = endpoint ? smtpUrl(*endpoint, message.security) : std::string();
    if (url.empty())
        return failure(status, "The SMTP server \"" + oneLineHeaderText(message.server) +
                                   "\" is not a host name, optionally followed by :port.");
    // A password sent over a plain connection can be read by anyone on the way.
    if (!message.user.empty() && message.security == SmtpSecurity::None)
        return failure(status, "A login to the SMTP server needs SmtpSecurity starttls or tls: "
                               "the password is not sent unencrypted.");

    Transfer transfer(status);
    // Read once, so that the message and its ID carry the same time.
    const auto now = host_.now();
    transfer.data = composeMessage(message, now, makeMessageId(message.fromAddress, now));

    // The envelope takes the same cut and cleaned addresses as the headers, so no CR or LF can
    // end an SMTP command early.
    const std::string from = angleAddress(message.fromAddress.substr(0, kMailFieldLimit));
    // libcurl keeps a pointer to this list instead of copying it. Being declared before the easy
    // handle, it is destroyed after it.
    std::unique_ptr<curl_slist, ListDeleter> recipients(
        curl_slist_append(nullptr, angleAddress(message.to).c_str()));
    // libcurl writes here for as long as the handle uses it, so it too is declared first. It
    // starts empty, which later shows whether libcurl left a text.
    char errorBuffer[CURL_ERROR_SIZE] = "";

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi || !recipients)
        return failure(status, "Out of memory");

    CURL* h = easy.get();
    // libcurl copies string options such as this one; the list, the error buffer and the Transfer
    // are used by pointer and must stay alive.
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_PROXY, ""); // the proxy settings are for the engines' HTTP only
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &transfer);
    // Must equal what readMessage will deliver, so the message is complete before this point.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(transfer.data.size()));
    // Keeps libcurl from using signals for its time-outs, which could disturb the rest of the
    // program.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L); // feeds the dialogue watcher; nothing is printed
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, watchDialogue);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, noteSocket);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &transfer);
    // libcurl checks the certificate and the host name by default; said here so it stays so.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile_.c_str());
    // STARTTLS or nothing: a server that does not offer it ends the send after EHLO, before the
    // login and the message.
    if (message.security == SmtpSecurity::StartTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // Without a user no credentials are set.
    if (!message.user.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, message.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, message.password.c_str());
    }

    curl_multi_add_handle(multi.get(), h);
    bool gaveUp = false;
    CURLcode code = CURLE_OK;
    bool finished = false;
    // Each round lets libcurl work, collects its result, waits for at most one slice, then runs
    // the host's events and asks whether to give up.
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            // The multi handle itself failed, so there is no transfer result; this code stands in,
            // and finished stays false.
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* done = curl_multi_info_read(multi.get(), &queued)) {
            if (done->msg == CURLMSG_DONE && done->easy_handle == h) {
                code = done->data.result;
                finished = true;
            }
        }
        // With nothing running and no result, another round could not bring one, so the loop ends
        // and the send counts as failed.
        if (finished || running == 0)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, kWaitSliceMs, nullptr);
        host_.processEvents();
        // Either the mailer's own flag or the caller's predicate ends the send; the predicate may
        // be empty, so it is tested before it is called.
        if (abandonRequested_ || (abandoned && abandoned())) {
            gaveUp = true;
            break;
        }
    }
    const bool succeeded = finished && code == CURLE_OK && !gaveUp;
    if (!succeeded) {
        // Drop the connection instead of letting libcurl say QUIT and wait for the answer, which
        // a stalled server may never give.
        if (transfer.socket != CURL_SOCKET_BAD)
            ::shutdown(transfer.socket, SHUT_RDWR);
    }
    // Comes after the shutdown, since removing an unfinished transfer can close its connection,
    // and before the handles are freed.
    curl_multi_remove_handle(multi.get(), h);

    // Checked before the other failures: after giving up, code still holds CURLE_OK and would
    // describe nothing.
    if (gaveUp) {
        MailSendResult result = failure(status, "Sending the mail was abandoned.");
        result.abandoned = true;
        return result;
    }
    if (!succeeded) {
        // A refused recipient gets its own status and flag with the server's own words, in place
        // of libcurl's general text.
        if (transfer.recipientRefused) {
            status.mailStatus(mailStatusFor(MailEvent::AddressRejected));
            MailSendResult result;
            result.addressRejected = true;
            result.error = "The server refused the recipient " + angleAddress(message.to) + ": " +
                           transfer.refusal;
            return result;
        }
        return failure(status,
                       failureText(code, errorBuffer[0] ? errorBuffer : curl_easy_strerror(code),
                                   transfer, *endpoint, message));
    }

    status.mailStatus(mailStatusFor(MailEvent::MailSent));
    status.mailStatus(mailStatusFor(MailEvent::Closing));
    // The connection belongs to the multi handle, so freeing the easy handle leaves it open.
    // Closed is reported only after the multi handle is gone.
    easy.reset();
    multi.reset(); // says QUIT and closes the connection
    status.mailStatus(mailStatusFor(MailEvent::Closed));
    MailSendResult result;
    result.sent = true;
    return result;
}

} // namespace torvane
