/*
 * Builds the JSON POST that hands URLs to an IndexNow endpoint, and turns the endpoint's answer
 * into text for people. indexNowSiteRequest prepares one site's address and passes it to
 * indexNowPost, which has indexNowBody write the body; a key or address that cannot be used
 * becomes a request with a refusal instead of an exception. On the way back, indexNowFailure
 * explains a refused status and quotes what endpointReason finds in the body, while
 * indexNowStatusText words a success. The functions share no changing state.
 */
#include "indexnow/IndexNowRequest.h"

#include "engines/EngineDefinition.h"
#include "indexnow/WebAddress.h"
#include "util/AsciiCase.h"

#include <nlohmann/json.hpp>

#include <array>

namespace torvane {

bool isIndexNowMethod(std::string_view method) {
    return equalsNoCase(method, "INDEXNOW");
}

namespace {

// True when the text stands in JSON as it is between quotes: no quote, backslash, control or
// non-ASCII byte. Every address in its normal form is such text.
constexpr std::array<bool, 256> kPlainJson = [] {
    std::array<bool, 256> plain{};
    // 0x7F and everything above it stay false, so a DEL or any UTF-8 byte beyond ASCII sends the
    // whole text to the serializer.
    for (unsigned byte = 0x20; byte < 0x7F; ++byte)
        plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

// Each URL of every body is looked at: one look-up a byte, four to a turn of the loop, and no
// branch but the loop's.
bool plainJson(std::string_view text) {
    // Read as unsigned: where char is signed, a byte such as 0xC3 would otherwise become a
    // negative index into the table.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    bool plain = true;
    std::size_t at = 0;
    for (; at + 4 <= text.size(); at += 4)
        plain &= kPlainJson[bytes[at]] & kPlainJson[bytes[at + 1]] & kPlainJson[bytes[at + 2]] &
                 kPlainJson[bytes[at + 3]];
    // The bytes left after the last full four: a text of 10 bytes takes two turns above and two
    // here. An empty text passes both loops and counts as plain.
    for (; at < text.size(); ++at)
        plain &= kPlainJson[bytes[at]];
    return plain;
}

void appendJsonString(std::string& out, const std::string& text) {
    if (plainJson(text)) {
        out.push_back('"');
        out.append(text);
        out.push_back('"');
    } else {
        // dump() brings its own quotes, and throws on text that is not valid UTF-8.
        out.append(nlohmann::json(text).dump());
    }
}

} // namespace

std::string indexNowBody(const std::string& host, const std::string& key,
                         const std::string& keyLocation, std::span<const std::string> urls) {
    // The members in the order the protocol's documents show them. Addresses in their normal
    // form need no escape and are copied as they are; anything else goes through the library's
    // serializer.
    std::size_t size = 64 + host.size() + key.size() + keyLocation.size();
    // Two quotes and a comma for each URL. The 64 above covers the member names, the punctuation
    // and the six quotes of the three values, 50 bytes in all, so a body of plain addresses is
    // written without growing the string.
    for (const std::string& url : urls)
        size += url.size() + 3;
    std::string body;
    body.reserve(size);
    body.append("{\"host\":");
    appendJsonString(body, host);
    body.append(",\"key\":");
    appendJsonString(body, key);
    body.append(",\"keyLocation\":");
    appendJsonString(body, keyLocation);
    body.append(",\"urlList\":[");
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (i > 0)
            body.push_back(',');
        appendJsonString(body, urls[i]);
    }
    body.append("]}");
    return body;
}

SubmissionRequest indexNowPost(const std::string& endpoint, const std::string& engineAddress,
                               const IndexNowTarget& target, const std::string& key,
                               std::span<const std::string> urls) {
    SubmissionRequest request;
    request.method = "POST";
    request.address = endpoint;
    request.engineAddress = engineAddress;
    request.contentType = kIndexNowContentType;
    request.http11 = true;
    request.indexNow = target;
    request.body = indexNowBody(target.host, key, target.keyLocation, urls);
    return request;
}

SubmissionRequest indexNowSiteRequest(const EngineDefinition& engine, std::string_view siteAddress,
                                      const IndexNowKeySettings& keys) {
    const std::string url = webAddressFromSiteText(siteAddress);
    try {
        requireUsableKey(keys.key);
        const auto site = parseWebAddress(url);
        if (!site)
            throw IndexNowRefusal("The site's address " + std::string(siteAddress) +
                                  " is not an http or https address with a host");
        const IndexNowTarget target{site->host, keyLocationFor(*site, keys)};
        // The span looks at the local `url`, which is enough because the body is written from it
        // before this call returns.
        return indexNowPost(engine.action(), engine.engineAddress(), target, keys.key,
                            std::span<const std::string>(&url, 1));
    } catch (const IndexNowRefusal& refusal) {
        // The refused request still names the engine's address, but has no body and an empty
        // target, since the host or key location may be what could not be had.
        SubmissionRequest request;
        request.method = "POST";
        request.address = engine.action();
        request.engineAddress = engine.engineAddress();
        request.contentType = kIndexNowContentType;
        request.http11 = true;
        request.indexNow = IndexNowTarget{};
        request.refusal = refusal.what();
        return request;
    }
}

namespace {

// Numbers and booleans become their JSON text, so a code of 403 reads "403". Null, arrays and
// objects give an empty string, which lets endpointReason go on to its next member name.
std::string jsonText(const nlohmann::json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number() || value.is_boolean())
        return value.dump();
    return {};
}

// The length of the UTF-8 sequence that starts with `lead`; 0 when it starts none.
std::size_t sequenceLength(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xC3 & 0xE0 is 0xC0, so two bytes. A
    // continuation byte (0x80 to 0xBF) matches no test and gives 0.
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Counts characters, not bytes, so a multi-byte sequence is copied whole or not at all. White
// space is only remembered and then written before the next character, which drops it at both
// ends: "  a \n b " gives "a b". Other control bytes vanish without leaving a space.
std::string printableStart(std::string_view body, std::size_t characters) {
    std::string text;
    bool space = false;
    std::size_t count = 0;
    for (std::size_t i = 0; i < body.size() && count < characters;) {
        const auto byte = static_cast<unsigned char>(body[i]);
        if (byte <= 0x20 || byte == 0x7F) {
            space = space || byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(byte);
        if (length == 0 || i + length > body.size()) {
            ++i; // a stray byte of a broken sequence shows as nothing
            continue;
        }
        if (space && !text.empty()) {
            text.push_back(' ');
            ++count;
        }
        space = false;
        text.append(body.substr(i, length));
        ++count;
        i += length;
    }
    return text;
}

} // namespace

std::string endpointReason(std::string_view body) {
    // With exceptions off, a body that is not JSON, or was cut in the middle, gives a discarded
    // value that is no object, and is shown as plain text below.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        std::string code, message;
        // contains() must come first: operator[] on a const object needs the member to exist. The
        // first name that yields text wins.
        for (const char* key : {"errorCode", "code"})
            if (code.empty() && json.contains(key))
                code = jsonText(json[key]);
        for (const char* key : {"message", "error", "detail"})
            if (message.empty() && json.contains(key))
                message = jsonText(json[key]);
        if (!code.empty() || !message.empty())
            return printableStart(code.empty()      ? message
                                  : message.empty() ? code
                                                    : code + ": " + message,
                                  200);
    }
    return printableStart(body, 200);
}

std::string indexNowFailure(const HttpResult& result, const IndexNowTarget& target,
                            AdviceFor advice) {
    // Only an answer's status says what the endpoint thought; a failure to reach it, or a
    // request that was never sent, keeps its own text.
    const std::string answered = std::to_string(httperror::status) + ": ";
    if (result.ok || !result.error.starts_with(answered))
        return result.error;
    const bool window = advice == AdviceFor::Window;
    std::string text;
    switch (result.status) {
    case 400:
        text = "400 Bad Request: the endpoint could not read the submission; check the site's "
               "address";
        break;
    case 403:
        text = "403 Forbidden: the key file at " + target.keyLocation +
               " is missing or holds another key; publish the key of IndexNowKey there " +
               (window ? "(Save Key File, then Check Key File)"
                       : "(torvane indexnow key --write DIR, upload the file, then torvane "
                         "indexnow check SITE)");
        break;
    case 422:
        text = "422 Unprocessable Entity: the URLs are not of " + target.host +
               " or not below the key file's folder, or the key does not match its file at " +
               target.keyLocation + "; check the site's address and " +
               (window ? "the Key File box of the Options tab"
                       : "IndexNowKeyLocation (torvane settings IndexNowKeyLocation)");
        break;
    case 429:
        text = "429 Too Many Requests: the endpoint is refusing submissions for a while (too "
               "many, or too often); submit again later";
        break;
    default:
        text = result.error;
        break;
    }
    // An empty or unprintable body adds nothing, and the text then ends with the advice.
    const std::string said = endpointReason(result.bodyStart);
    if (!said.empty())
        text += "; the endpoint said: \"" + said + "\"";
    return text;
}

std::string indexNowStatusText(const HttpResult& result) {
    // HTTP/2 and some HTTP/1.1 servers send no reason phrase; the line still reads as a sentence.
    if (result.status == 200)
        return "200 OK";
    if (result.status == 202)
        return "202 Accepted";
    return result.statusLine.empty() ? std::to_string(result.status) : result.statusLine;
}

} // namespace torvane
