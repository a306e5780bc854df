// Feeds arbitrary result pages, sites and (now and then) markers and terminators to
// FindSitePosition and compares its answer with a plain reading of the scan that copies the rest
// of the page at every cut: the one-pass scan must count exactly the same results.
#include "ranking/FindSitePosition.h"
#include "ranking/RankQueries.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace torvane;

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The scan step by step, the page cut down by copies.
int reference(std::string page, const std::string& marker, const std::string& terminator,
              const std::string& site) {
    if (site.empty() || marker.empty())
        return 0;
    size_t found = page.find(marker);
    if (found == std::string::npos)
        return 0;
    const std::string wanted = lower(site);
    int count = 0;
    for (;;) {
        page = page.substr(found + marker.size());
        const size_t link = page.find("http:");
        if (link == std::string::npos)
            return 0;
        page = page.substr(link);
        const size_t end = page.find(terminator);
        const std::string candidate = end == std::string::npos ? page : page.substr(0, end);
        ++count;
        if (lower(candidate).find(wanted) != std::string::npos)
            return count;
        page = page.substr(candidate.size());
        if (page.empty())
            return 0;
        found = page.find(marker);
        if (found == std::string::npos)
            return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto engine = static_cast<RankEngineId>(input.ConsumeIntegralInRange<int>(0, 7));
    std::string marker(rankScanInfo(engine).marker);
    std::string terminator(rankScanInfo(engine).terminator);
    if (input.ConsumeBool()) {
        marker = input.ConsumeRandomLengthString(8);
        terminator = input.ConsumeRandomLengthString(8);
    }
    const std::string site = input.ConsumeRandomLengthString(32);
    const std::string page = input.ConsumeRemainingBytesAsString();

    const int found = FindSitePosition(page, marker, terminator, site);
    const int expected = reference(page, marker, terminator, site);
    if (found != expected) {
        std::fprintf(stderr, "FindSitePosition gave %d, the step-by-step scan %d\n", found,
                     expected);
        std::abort();
    }
    return 0;
}
