/*
 * Gets result links out of an engine's answer, either from a JSON array or by scanning page text
 * between markers, and decides whether a link belongs to a site. Both readers return links in
 * answer order, so an index in the list gives the result's place. linkIsSite compares normalised
 * forms of link and site, which lets it take links from either reader.
 */
#include "ranking/ResultLinks.h"

#include "util/AsciiCase.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace torvane {

namespace {

using Json = nlohmann::json;

// Parsing runs with exceptions off, so bad input comes back as a discarded value and is turned
// into the one error type the callers expect.
Json parsed(std::string_view answer) {
    Json json = Json::parse(answer, nullptr, false);
    if (json.is_discarded())
        throw std::runtime_error("the answer is not JSON");
    return json;
}

// The host in small letters (without "www." when asked) and the rest as it is, with no scheme
// and no closing "/".
std::string normalised(std::string_view address, bool dropWww) {
    if (const size_t scheme = address.find("://");
        scheme != std::string_view::npos && scheme < address.find_first_of("/?#"))
        address.remove_prefix(scheme + 3);
    else if (address.starts_with("//"))
        address.remove_prefix(2);
    const size_t hostEnd = std::min(address.find_first_of("/?#"), address.size());
    // Only the host is folded, port included; paths stay case-sensitive.
    std::string out = foldCase(address.substr(0, hostEnd));
    if (dropWww && out.starts_with("www."))
        out.erase(0, 4);
    out.append(address.substr(hostEnd));
    if (out.ends_with('/'))
        out.pop_back();
    return out;
}

} // namespace

std::vector<std::string> jsonResultLinks(std::string_view answer, const std::string& resultsPointer,
                                         const std::string& linkField) {
    const Json json = parsed(answer);
    Json::json_pointer pointer;
    try {
        pointer = Json::json_pointer(resultsPointer);
    } catch (const Json::exception&) {
        throw std::runtime_error("the definition's Results is not a JSON pointer");
    }
    if (!json.contains(pointer))
        return {};
    const Json& results = json.at(pointer);
    // A null in place of the array is taken as no results, like a missing one.
    if (results.is_null())
        return {};
    if (!results.is_array())
        throw std::runtime_error("the answer's " + resultsPointer + " is not a list of results");
    std::vector<std::string> links;
    links.reserve(results.size());
    for (const Json& result : results) {
        // Stays empty when the entry has no usable link, yet is still added. Dropping it would
        // move every later result up one position.
        std::string link;
        if (result.is_object())
            if (const auto field = result.find(linkField);
                field != result.end() && field->is_string())
                link = field->get<std::string>();
        links.push_back(std::move(link));
    }
    return links;
}

std::optional<std::string> jsonText(std::string_view answer, const std::string& pointer) {
    try {
        // Parses directly instead of through parsed(), whose std::runtime_error the catch below
        // would not stop. Bad JSON, a malformed pointer and a non-string value all give nothing.
        const Json json = Json::parse(answer, nullptr, false);
        const Json::json_pointer at(pointer);
        if (json.is_discarded() || !json.contains(at) || !json.at(at).is_string())
            return std::nullopt;
        return json.at(at).get<std::string>();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> scannedResultLinks(std::string_view page, std::string_view marker,
                                            std::string_view terminator) {
    std::vector<std::string> links;
    if (marker.empty())
        return links;
    size_t found = page.find(marker);
    while (found != std::string_view::npos) {
        // The nearest "http" after the marker is taken however far off it is, so two markers
        // before one link yield one link, not two.
        const size_t linkStart = page.find("http", found + marker.size());
        if (linkStart == std::string_view::npos)
            break;
        size_t linkEnd =
            terminator.empty() ? std::string_view::npos : page.find(terminator, linkStart);
        if (linkEnd == std::string_view::npos)
            linkEnd = page.size();
        links.emplace_back(page.substr(linkStart, linkEnd - linkStart));
        if (linkEnd >= page.size())
            break;
        // The search resumes at the terminator, not behind it, so text shared by the terminator
        // and the next marker still counts.
        found = page.find(marker, linkEnd);
    }
    return links;
}

bool linkIsSite(std::string_view link, std::string_view site) {
    const std::string wanted = normalised(site, false);
    if (wanted.empty())
        return false;
    const std::string candidate = normalised(link, !wanted.starts_with("www."));
    if (!candidate.starts_with(wanted))
        return false;
    if (candidate.size() == wanted.size())
        return true;
    // The link is longer than the site here, so the index is valid. Quotes, spaces and angle
    // brackets count as ends because a scanned link can carry markup up to its terminator. A ":"
    // starts a port, so it counts only when the site has no path: "example.com" matches
    // "example.com:8080/a".
    const char next = candidate[wanted.size()];
    return next == '/' || next == '?' || next == '#' || next == '"' || next == ' ' ||
           next == '\'' || next == '>' || next == '<' ||
           (next == ':' && wanted.find('/') == std::string::npos);
}

} // namespace torvane
