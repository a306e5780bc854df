#pragma once

#include "site/LineList.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The engine names of a run, in list order. The run, its displays and the command line share
// one list and never copy it: with "Submit to all" it is the whole engine index, which the update
// server can make millions of names long.
using EngineList = std::shared_ptr<const LineList>;

EngineList makeEngineList(LineList names);
EngineList makeEngineList(const std::vector<std::string>& names);

// The engines still to submit (the Submit tab's ListBox3): the run's list from some entry on.
// The run drops the engine it has done from the front and starts each site with the whole list
// again; both cost nothing, whatever the length.
class EnginesLeft {
public:
    EnginesLeft();
    explicit EnginesLeft(EngineList engines);

    size_t size() const { return engines_->size() - first_; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](size_t index) const { return (*engines_)[first_ + index]; }
    LineList::const_iterator begin() const { return engines_->begin() + ptrdiff_t(first_); }
    LineList::const_iterator end() const { return engines_->end(); }

    // Drops the first engine; nothing when none is left.
    void dropFirst() {
        if (!empty())
            ++first_;
    }
    // Whether this is `earlier` with its first engine dropped, known without comparing names.
    bool droppedFirstOf(const EnginesLeft& earlier) const {
        return engines_ == earlier.engines_ && first_ == earlier.first_ + 1;
    }

    friend bool operator==(const EnginesLeft& a, const EnginesLeft& b);
    friend bool operator==(const EnginesLeft& left, const std::vector<std::string>& names);

private:
    EngineList engines_;
    size_t first_ = 0;
};

} // namespace torvane
