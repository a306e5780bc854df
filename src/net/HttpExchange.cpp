#include "net/HttpExchange.h"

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

HttpExchange::HttpExchange(Host& host) : host_(host) {
    initCurl();
    easy_ = curl_easy_init();
    if (!easy_)
        throw std::runtime_error("libcurl cannot make an HTTP handle");
}

HttpExchange::~HttpExchange() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(easy_);
}

std::optional<HttpResult> HttpExchange::refusal(const SubmissionRequest& request) {
    HttpResult failed;
    if (!isSupportedMethod(request.method)) {
        failed.error = unsupportedMethodMessage(request.method);
        return failed;
    }
    if (auto error = addressError(request.address)) {
        failed.error = std::move(*error);
        return failed;
    }
    return std::nullopt;
}

void HttpExchange::prepare(const SubmissionRequest& request, const Options& options) {
    options_ = options;
    result_ = HttpResult{};
    address_ = request.address;
    answerStarted_ = false;
    callbacks_.reset();
    bodyBytes_ = 0;
    overLimit_ = false;
    headerBytes_ = 0;
    headerComplete_ = false;
    headerOverLimit_ = false;

    // Reset keeps the handle's connection and name caches, so a run of many requests to one
    // host does not look the host up each time.
    curl_easy_reset(easy_);
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    errorBuffer_[0] = '\0';

    curl_easy_setopt(easy_, CURLOPT_URL, wireAddress(request.address).c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    if (request.http11) {
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    } else {
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        // One request per connection, as HTTP/1.0 means: a server that offers keep-alive
        // anyway may close the kept connection just as the next request is written to it.
        curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, userAgent);
    if (request.maxRedirects > 0) {
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, request.maxRedirects);
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    } else {
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    }
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpExchange::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpExchange::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    applied_ = options_.limits.value_or(transferLimits());
    // A submission's answer is bounded by the stall limit alone, as it always was; only a
    // download, which the server could drip out for days, has an overall deadline.
    if (!request.download)
        applied_.deadline = std::chrono::seconds(0);
    applyTransferLimits(easy_, applied_);

    if (options_.proxyServer.empty()) {
        curl_easy_setopt(easy_, CURLOPT_PROXY, ""); // not even one from the environment
    } else {
        curl_easy_setopt(easy_, CURLOPT_PROXY, options_.proxyServer.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROXYPORT, static_cast<long>(options_.proxyPort));
        curl_easy_setopt(easy_, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, ""); // every host goes through it
        curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }

    if (request.method == "POST") {
        headers_ = curl_slist_append(headers_, ("Content-Type: " + request.contentType).c_str());
        // A large HTTP/1.1 body would otherwise wait for a "100 Continue" that few servers
        // send.
        if (request.http11)
            headers_ = curl_slist_append(headers_, "Expect:");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    }
}

size_t HttpExchange::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<HttpExchange*>(self);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer begins (an interim 1xx came before it): its header counts afresh.
        impl->headerBytes_ = 0;
        impl->headerComplete_ = false;
    }
    impl->headerBytes_ += line.size();
    if (impl->headerBytes_ > maxHeaderBytes) {
        impl->headerOverLimit_ = true;
        return 0; // libcurl ends the transfer with a write error
    }
    return impl->callbacks_.run([&] {
        impl->started();
        std::string_view text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            impl->result_.statusLine = statusAfterVersion(line);
            impl->result_.status = statusCode(impl->result_.statusLine);
            impl->result_.retryAfter.clear();
            impl->result_.bodyStart.clear();
        } else if (auto value = headerValue(text, "Retry-After")) {
            impl->result_.retryAfter = *value;
        }
        if (text.empty())
            impl->headerComplete_ = true;
        impl->event(TransferEvent::Header, text);
    })
               ? size * count
               : 0;
}

size_t HttpExchange::onBody(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<HttpExchange*>(self);
    const std::string_view chunk(data, size * count);
    impl->bodyBytes_ += chunk.size();
    if (impl->bodyBytes_ > impl->options_.bodyLimit) {
        impl->overLimit_ = true;
        return 0; // libcurl ends the transfer with a write error
    }
    return impl->callbacks_.run([&] {
        impl->started();
        impl->event(TransferEvent::Chunk, chunk);
        std::string& kept = impl->result_.bodyStart;
        if (kept.size() < maxBodyStart)
            kept.append(chunk.substr(0, maxBodyStart - kept.size()));
        if (impl->options_.bodySink)
            impl->options_.bodySink(chunk);
    })
               ? size * count
               : 0;
}

void HttpExchange::started() {
    if (!answerStarted_) {
        answerStarted_ = true;
        event(TransferEvent::Start, address_);
    }
}

void HttpExchange::event(TransferEvent kind, std::string_view text) {
    if (options_.events)
        host_.transferEvent(kind, text);
}

void HttpExchange::endEvents() {
    try {
        if (answerStarted_)
            event(TransferEvent::End, {});
    } catch (...) {
        // The window only shows the traffic; losing its last event is no reason to fail.
    }
}

HttpResult HttpExchange::finish(std::optional<CURLcode> code) {
    HttpResult result = std::move(result_);
    char* info = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &info) == CURLE_OK && info)
        result.finalAddress = info;
    info = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &info) == CURLE_OK && info)
        result.redirectTo = info;
    if (!code) {
        result.ok = false;
        result.error = codeText(httperror::interrupted, "Interrupted");
    } else if (overLimit_) {
        result.ok = false;
        result.error =
            codeText(httperror::tooLarge,
                     "Answer larger than " + std::to_string(options_.bodyLimit) + " bytes");
    } else if (headerOverLimit_ || (*code == CURLE_OUT_OF_MEMORY && !headerComplete_)) {
        // libcurl refuses a single header line past the same size as out of memory.
        result.ok = false;
        result.error =
            codeText(httperror::headerTooLarge,
                     "Answer header larger than " + std::to_string(maxHeaderBytes) + " bytes");
    } else if (*code != CURLE_OK) {
        result.ok = false;
        result.error = codeText(static_cast<int>(*code),
                                transferErrorText(easy_, *code, errorBuffer_, applied_));
    } else if (result.status >= 200 && result.status < 300) {
        result.ok = true;
    } else {
        result.ok = false;
        result.error = codeText(httperror::status, result.statusLine);
    }
    return result;
}

} // namespace torvane
