#include "engines/EngineCatalogue.h"

#include "engines/EngineSelection.h"

#include "util/AsciiCase.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace torvane {

namespace {

// The first four bytes of a name, folded, as one number: where two names' numbers differ they
// order as listCollationLess does, so that most comparisons of a sort end without a look into
// the text.
uint32_t sortPrefix(std::string_view entry) {
    uint32_t prefix = 0;
    for (size_t i = 0; i < 4; ++i)
        prefix = prefix << 8 | (i < entry.size() ? foldAscii(entry[i]) : 0u);
    return prefix;
}

} // namespace

std::optional<LineList> EngineCatalogue::readCategories(const std::filesystem::path& baseDir) {
    return readLineList(baseDir / kCategoriesFile);
}

std::optional<LineList> EngineCatalogue::readEngines(const std::filesystem::path& baseDir) {
    return readLineList(baseDir / kEnginesFile);
}

LineList EngineCatalogue::readCustomEngines(const std::filesystem::path& baseDir) {
    return readLineList(baseDir / kCustomEnginesFile).value_or(LineList{});
}

LineList EngineCatalogue::load(const std::filesystem::path& baseDir) {
    const auto engines = readEngines(baseDir);
    if (!engines)
        return {};
    return sorted(*engines, readCustomEngines(baseDir));
}

LineList EngineCatalogue::sorted(const LineList& engines, const LineList& custom) {
    // Sorted as eight bytes an entry (its prefix, then where it is), then copied once into a list
    // of their own: the index can hold millions of names.
    const auto entry = [&](uint64_t at) {
        return at < engines.size() ? engines[at] : custom[at - engines.size()];
    };
    const size_t count = engines.size() + custom.size();
    if (engines.text().size() + custom.text().size() + 2 * count >= UINT32_MAX)
        throw std::length_error("The engine lists hold 4 GiB or more");
    std::vector<uint64_t> keys(count);
    for (uint32_t at = 0; at < count; ++at)
        keys[at] = uint64_t{sortPrefix(entry(at))} << 32 | at;
    std::sort(keys.begin(), keys.end(), [&](uint64_t a, uint64_t b) {
        if ((a >> 32) != (b >> 32))
            return a < b;
        return listCollationLess(entry(a & 0xffffffffu), entry(b & 0xffffffffu));
    });
    std::vector<uint32_t> order(count); // the positions alone, the keys let go
    for (size_t k = 0; k < count; ++k)
        order[k] = static_cast<uint32_t>(keys[k]);
    std::vector<uint64_t>().swap(keys);
    LineList list;
    list.reserve(engines.text().size() + custom.text().size() + 2 * count, count);
    for (uint32_t at : order)
        list.append(entry(at));
    return list;
}

} // namespace torvane
