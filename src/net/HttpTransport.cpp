#include "net/HttpTransport.h"

#include "host/Host.h"
#include "net/CurlWait.h"
#include "util/AsciiCase.h"
#include "util/PercentEncoding.h"

#include <curl/curl.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace torvane {

namespace {

constexpr const char* userAgent = "devSoft's HTTP Component V1.0";
constexpr int defaultProxyPort = 80;

std::string codeText(int code, std::string_view text) {
    return std::to_string(code) + ": " + std::string(text);
}

// Checks an address the way callers expect: 153 for a scheme other than http and https, 152
// when no server is named. Returns the error text, or nothing when the address may be sent.
std::optional<std::string> addressError(std::string_view address) {
    if (address.empty())
        return codeText(httperror::noServer, "No server specified in URL.");
    const size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos) {
        return codeText(httperror::badScheme, "Specified URLScheme is invalid.");
    }
    const std::string scheme = foldCase(address.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https")
        return codeText(httperror::badScheme, "Specified URLScheme is invalid.");

    std::string_view authority = address.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[')
        host = host.substr(0, host.find(']') == std::string_view::npos ? host.size()
                                                                       : host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    if (host.empty() || host == "[]")
        return codeText(httperror::noServer, "No server specified in URL.");
    return std::nullopt;
}

// libcurl refuses addresses holding spaces or control characters, which could not go into a
// request line as they are anyway; they are sent percent-encoded, as a browser would.
std::string wireAddress(std::string_view address) {
    std::string result;
    result.reserve(address.size());
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            appendPercentEscape(result, byte);
        } else {
            result += c;
        }
    }
    return result;
}

// A status line as the answer gave it, from the status code on: line ends dropped, any other
// control character made a space, so that a server cannot forge lines in the error log, and cut
// to the length of a log line.
std::string statusAfterVersion(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    const size_t space = line.find(' ');
    line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    std::string result(line.substr(0, maxStatusText));
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return result;
}

// The value of a header line of that name (matched without case), spaces around it dropped.
std::optional<std::string> headerValue(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':' ||
        !equalsNoCase(line.substr(0, name.size()), name))
        return std::nullopt;
    std::string_view value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return std::string(value);
}

int statusCode(std::string_view statusLine) {
    int code = 0;
    for (size_t i = 0; i < statusLine.size() && i < 3; ++i) {
        if (statusLine[i] < '0' || statusLine[i] > '9')
            return 0;
        code = code * 10 + (statusLine[i] - '0');
    }
    return code;
}

} // namespace

bool isSupportedMethod(const std::string& method) {
    return method == "POST" || method == "GET";
}

std::string unsupportedMethodMessage(const std::string& method) {
    return "Method \"" + method + "\" is neither POST nor GET; nothing was sent.";
}

struct HttpTransport::Impl {
    explicit Impl(Host& h) : host(h) {
        initCurl();
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (!multi || !easy)
            throw std::runtime_error("libcurl cannot make an HTTP handle");
    }

    ~Impl() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    void configure(const SubmissionRequest& request) {
        // Reset keeps the handle's connection and name caches, so a run of many requests to one
        // host does not look the host up each time.
        curl_easy_reset(easy);
        curl_slist_free_all(headers);
        headers = nullptr;
        errorBuffer[0] = '\0';

        curl_easy_setopt(easy, CURLOPT_URL, wireAddress(request.address).c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
        if (request.http11) {
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
            // One request per connection, as HTTP/1.0 means: a server that offers keep-alive
            // anyway may close the kept connection just as the next request is written to it.
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        }
        curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent);
        if (request.maxRedirects > 0) {
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, request.maxRedirects);
#if LIBCURL_VERSION_NUM >= 0x075500
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
        } else {
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        }
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        applied = limits.value_or(transferLimits());
        // A submission's answer is bounded by the stall limit alone, as it always was; only a
        // download, which the server could drip out for days, has an overall deadline.
        if (!request.download)
            applied.deadline = std::chrono::seconds(0);
        applyTransferLimits(easy, applied);

        if (proxyServer.empty()) {
            curl_easy_setopt(easy, CURLOPT_PROXY, ""); // not even one from the environment
        } else {
            curl_easy_setopt(easy, CURLOPT_PROXY, proxyServer.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(proxyPort));
            curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            curl_easy_setopt(easy, CURLOPT_NOPROXY, ""); // every host goes through it
            curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        }

        if (request.method == "POST") {
            headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
            // A large HTTP/1.1 body would otherwise wait for a "100 Continue" that few servers
            // send.
            if (request.http11)
                headers = curl_slist_append(headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            // A new answer begins (an interim 1xx came before it): its header counts afresh.
            impl->headerBytes = 0;
            impl->headerComplete = false;
        }
        impl->headerBytes += line.size();
        if (impl->headerBytes > maxHeaderBytes) {
            impl->headerOverLimit = true;
            return 0; // libcurl ends the transfer with a write error
        }
        return impl->callbacks.run([&] {
            impl->started();
            std::string_view text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.remove_suffix(1);
            if (line.starts_with("HTTP/")) {
                impl->result.statusLine = statusAfterVersion(line);
                impl->result.status = statusCode(impl->result.statusLine);
                impl->result.retryAfter.clear();
                impl->result.bodyStart.clear();
            } else if (auto value = headerValue(text, "Retry-After")) {
                impl->result.retryAfter = *value;
            }
            if (text.empty())
                impl->headerComplete = true;
            impl->host.transferEvent(TransferEvent::Header, text);
        })
                   ? size * count
                   : 0;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const std::string_view chunk(data, size * count);
        impl->bodyBytes += chunk.size();
        if (impl->bodyBytes > impl->bodyLimit) {
            impl->overLimit = true;
            return 0; // libcurl ends the transfer with a write error
        }
        return impl->callbacks.run([&] {
            impl->started();
            impl->host.transferEvent(TransferEvent::Chunk, chunk);
            std::string& kept = impl->result.bodyStart;
            if (kept.size() < maxBodyStart)
                kept.append(chunk.substr(0, maxBodyStart - kept.size()));
            if (impl->bodySink)
                impl->bodySink(chunk);
        })
                   ? size * count
                   : 0;
    }

    void started() {
        if (!answerStarted) {
            answerStarted = true;
            host.transferEvent(TransferEvent::Start, address);
        }
    }

    // Waits for the transfer, letting the host's message point run; nothing when abandoned.
    std::optional<CURLcode> wait() {
        return waitForTransfer(multi, host, [this] { return abandoned || callbacks.failed(); });
    }

    Host& host;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::string proxyServer;
    int proxyPort = defaultProxyPort;
    std::optional<TransferLimits> limits; // the program's when none are set
    TransferLimits applied;               // those of the request under way
    std::size_t headerBytes = 0;
    bool headerComplete = false;
    bool headerOverLimit = false;
    BodySink bodySink;
    std::size_t bodyLimit = std::numeric_limits<std::size_t>::max();
    std::size_t bodyBytes = 0;
    bool overLimit = false;

    bool inProgress = false;
    bool abandoned = false;
    bool answerStarted = false;
    std::string address;
    HttpResult result;
    CallbackGuard callbacks;
};

HttpTransport::HttpTransport(Host& host) : impl_(std::make_unique<Impl>(host)) {}

HttpTransport::~HttpTransport() = default;

void HttpTransport::setProxy(std::string server, int port) {
    impl_->proxyServer = std::move(server);
    impl_->proxyPort = port > 0 ? port : defaultProxyPort;
}

void HttpTransport::setLimits(const TransferLimits& limits) {
    impl_->limits = limits;
}

void HttpTransport::setBodySink(BodySink sink) {
    impl_->bodySink = std::move(sink);
}

void HttpTransport::setBodyLimit(std::size_t maxBytes) {
    impl_->bodyLimit = maxBytes;
}

bool HttpTransport::busy() const {
    return impl_->inProgress;
}

void HttpTransport::abandon() {
    if (impl_->inProgress)
        impl_->abandoned = true;
}

HttpResult HttpTransport::send(const SubmissionRequest& request) {
    Impl& impl = *impl_;
    if (impl.inProgress)
        throw std::logic_error("HttpTransport::send called while a request is under way");

    HttpResult failed;
    if (!isSupportedMethod(request.method)) {
        failed.error = unsupportedMethodMessage(request.method);
        return failed;
    }
    if (auto error = addressError(request.address)) {
        failed.error = std::move(*error);
        return failed;
    }

    impl.result = HttpResult{};
    impl.address = request.address;
    impl.answerStarted = false;
    impl.abandoned = false;
    impl.callbacks.reset();
    impl.bodyBytes = 0;
    impl.overLimit = false;
    impl.headerBytes = 0;
    impl.headerComplete = false;
    impl.headerOverLimit = false;
    impl.configure(request);

    if (curl_multi_add_handle(impl.multi, impl.easy) != CURLM_OK)
        throw std::runtime_error("libcurl cannot start the request");
    impl.inProgress = true;

    // Whatever way the wait ends (an exception from the host included), the handle leaves the
    // multi stack and the transport is free for the next request.
    struct Finish {
        Impl& impl;
        ~Finish() {
            curl_multi_remove_handle(impl.multi, impl.easy);
            impl.inProgress = false;
            try {
                if (impl.answerStarted)
                    impl.host.transferEvent(TransferEvent::End, {});
            } catch (...) {
                // The window only shows the traffic; losing its last event is no reason to fail.
            }
        }
    };
    std::optional<CURLcode> code;
    {
        Finish finish{impl};
        code = impl.wait();
    }
    impl.callbacks.rethrowIfFailed();

    HttpResult result = std::move(impl.result);
    char* info = nullptr;
    if (curl_easy_getinfo(impl.easy, CURLINFO_EFFECTIVE_URL, &info) == CURLE_OK && info)
        result.finalAddress = info;
    info = nullptr;
    if (curl_easy_getinfo(impl.easy, CURLINFO_REDIRECT_URL, &info) == CURLE_OK && info)
        result.redirectTo = info;
    if (!code) {
        result.ok = false;
        result.error = codeText(httperror::interrupted, "Interrupted");
    } else if (impl.overLimit) {
        result.ok = false;
        result.error = codeText(httperror::tooLarge,
                                "Answer larger than " + std::to_string(impl.bodyLimit) + " bytes");
    } else if (impl.headerOverLimit || (*code == CURLE_OUT_OF_MEMORY && !impl.headerComplete)) {
        // libcurl refuses a single header line past the same size as out of memory.
        result.ok = false;
        result.error =
            codeText(httperror::headerTooLarge,
                     "Answer header larger than " + std::to_string(maxHeaderBytes) + " bytes");
    } else if (*code != CURLE_OK) {
        result.ok = false;
        result.error =
            codeText(static_cast<int>(*code),
                     transferErrorText(impl.easy, *code, impl.errorBuffer, impl.applied));
    } else if (result.status >= 200 && result.status < 300) {
        result.ok = true;
    } else {
        result.ok = false;
        result.error = codeText(httperror::status, result.statusLine);
    }
    return result;
}

} // namespace torvane
