/*
 * Builds shared, read-only engine lists and compares the runs that walk them. An EnginesLeft is
 * given a list even when it is handed none, so its members can use the pointer unchecked.
 */
#include "engines/EngineList.h"

#include <algorithm>

namespace torvane {

namespace {

// One empty list serves every EnginesLeft without engines, so they share a pointer.
const EngineList& noEngines() {
    static const EngineList none = std::make_shared<const LineList>();
    return none;
}

} // namespace

EngineList makeEngineList(LineList names) {
    return std::make_shared<const LineList>(std::move(names));
}

EngineList makeEngineList(const std::vector<std::string>& names) {
    size_t bytes = 0;
    for (const std::string& name : names)
        bytes += name.size() + 2;
    LineList list;
    list.reserve(bytes, names.size());
    for (const std::string& name : names)
        list.append(name);
    return makeEngineList(std::move(list));
}

EnginesLeft::EnginesLeft() : engines_(noEngines()) {}

EnginesLeft::EnginesLeft(EngineList engines)
    : engines_(engines ? std::move(engines) : noEngines()) {}

bool operator==(const EnginesLeft& a, const EnginesLeft& b) {
    // Same list and same start settles it without reading millions of names.
    if (a.engines_ == b.engines_ && a.first_ == b.first_)
        return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const EnginesLeft& left, const std::vector<std::string>& names) {
    return std::equal(left.begin(), left.end(), names.begin(), names.end());
}

} // namespace torvane
