#pragma once

#include "indexnow/IndexNowKey.h"
#include "net/HttpTransport.h"
#include "net/SubmissionRequest.h"

#include <span>
#include <string>
#include <string_view>

namespace torvane {

class EngineDefinition;

// An engine definition whose [SITE] METHOD is INDEXNOW (in any case) is an IndexNow engine: its
// ACTION is the endpoint, and each request is a JSON POST of URLs with the site owner's key.
bool isIndexNowMethod(std::string_view method);

// The most URLs one POST may carry.
inline constexpr size_t kIndexNowMaxUrls = 10000;

inline constexpr const char* kIndexNowContentType = "application/json; charset=utf-8";

// {"host": HOST, "key": KEY, "keyLocation": LOCATION, "urlList": [URL, ...]}, by a JSON library.
// Every text must be UTF-8.
std::string indexNowBody(const std::string& host, const std::string& key,
                         const std::string& keyLocation, std::span<const std::string> urls);

// The POST to `endpoint` of `urls`, all of one host: JSON over HTTP/1.1.
SubmissionRequest indexNowPost(const std::string& endpoint, const std::string& engineAddress,
                               const IndexNowTarget& target, const std::string& key,
                               std::span<const std::string> urls);

// The run's request to an IndexNow engine for one site: its full address as the site files hold
// it. When the key, the key location or the address cannot be used, the request carries the
// reason as its refusal and is not sent.
SubmissionRequest indexNowSiteRequest(const EngineDefinition& engine, std::string_view siteAddress,
                                      const IndexNowKeySettings& keys);

// Where a message is shown, so that its advice names what the user has there: buttons in the
// window, commands on the command line.
enum class AdviceFor { Window, CommandLine };

// What an endpoint said about a refusal, from the start of its answer's body: the errorCode and
// message of a JSON object ("UserForbiddedToAccessSite: ..."), or else its first 200 printable
// characters with runs of white space made one space. Empty when it said nothing.
std::string endpointReason(std::string_view body);

// What an endpoint's refusal means, for the answers the protocol names (400, 403, 422, 429),
// with what to do about it; the transport's own error for anything else. Whatever the endpoint
// said itself follows (`; the endpoint said: "..."`).
std::string indexNowFailure(const HttpResult& result, const IndexNowTarget& target,
                            AdviceFor advice = AdviceFor::Window);

// "200 OK", "202 Accepted", ...: the status of a received submission, for the outcome lines.
std::string indexNowStatusText(const HttpResult& result);

} // namespace torvane
