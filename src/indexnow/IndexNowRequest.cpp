#include "indexnow/IndexNowRequest.h"

#include "engines/EngineDefinition.h"
#include "indexnow/WebAddress.h"
#include "util/AsciiCase.h"

#include <nlohmann/json.hpp>

namespace torvane {

bool isIndexNowMethod(std::string_view method) {
    return equalsNoCase(method, "INDEXNOW");
}

std::string indexNowBody(const std::string& host, const std::string& key,
                         const std::string& keyLocation, std::span<const std::string> urls) {
    // Ordered, so the members go out in the order the protocol's documents show them.
    nlohmann::ordered_json body;
    body["host"] = host;
    body["key"] = key;
    body["keyLocation"] = keyLocation;
    nlohmann::ordered_json& list = body["urlList"] = nlohmann::ordered_json::array();
    list.get_ref<nlohmann::ordered_json::array_t&>().reserve(urls.size());
    for (const std::string& url : urls)
        list.push_back(url);
    return body.dump();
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
        return indexNowPost(engine.action(), engine.engineAddress(), target, keys.key,
                            std::span<const std::string>(&url, 1));
    } catch (const IndexNowRefusal& refusal) {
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

std::string indexNowFailure(const HttpResult& result, const IndexNowTarget& target) {
    // Only an answer's status says what the endpoint thought; a failure to reach it, or a
    // request that was never sent, keeps its own text.
    const std::string answered = std::to_string(httperror::status) + ": ";
    if (result.ok || !result.error.starts_with(answered))
        return result.error;
    switch (result.status) {
    case 400:
        return "400 Bad Request: the endpoint could not read the submission; check the "
               "site's address";
    case 403:
        return "403 Forbidden: the key file at " + target.keyLocation +
               " is missing or holds another key; publish the key of IndexNowKey there "
               "(Save Key File, then Check Key File)";
    case 422:
        return "422 Unprocessable Entity: the URLs are not of " + target.host +
               " or not below the key file's folder, or the key does not match its file at " +
               target.keyLocation + "; check the site's address and IndexNowKeyLocation";
    case 429:
        return "429 Too Many Requests: the endpoint is refusing submissions for a while "
               "(too many, or too often); submit again later";
    default:
        return result.error;
    }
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
