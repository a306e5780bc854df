#include "ranking/FindSitePosition.h"

#include "util/AsciiCase.h"

#include <string>

namespace torvane {

namespace {

constexpr std::string_view kLinkStart = "http:";

} // namespace

int FindSitePosition(std::string_view page, std::string_view marker, std::string_view terminator,
                     std::string_view site) noexcept {
    // An empty site occurs in no link, so the answer is known without reading the page; an empty
    // marker would never move the scan forward.
    if (site.empty() || marker.empty())
        return 0;
    try {
        const std::string wanted = foldCase(site);
        std::string link; // the candidate in lower case, reused so each result costs no allocation

        // Every search starts where the last one ended: the page is cut down by moving offsets,
        // never by copying what is left of it.
        size_t found = page.find(marker);
        int count = 0;
        while (found != std::string_view::npos) {
            const size_t afterMarker = found + marker.size();
            const size_t linkStart = page.find(kLinkStart, afterMarker);
            if (linkStart == std::string_view::npos)
                return 0;
            size_t linkEnd = page.find(terminator, linkStart);
            if (linkEnd == std::string_view::npos)
                linkEnd = page.size();

            ++count;
            const std::string_view candidate = page.substr(linkStart, linkEnd - linkStart);
            link.resize(candidate.size());
            for (size_t i = 0; i < candidate.size(); ++i)
                link[i] = static_cast<char>(foldAscii(candidate[i]));
            if (link.find(wanted) != std::string::npos)
                return count;

            // The next result is looked for from the terminator on (the terminator itself may
            // hold the start of the next marker).
            const size_t at = linkEnd;
            if (at >= page.size())
                return 0;
            found = page.find(marker, at);
        }
        return 0;
    } catch (...) {
        return 0;
    }
}

} // namespace torvane
