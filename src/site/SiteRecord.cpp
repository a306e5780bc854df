/*
 * Turns the description memo into its lines and into the single blank-separated line used for
 * saving and submitting.
 */
#include "site/SiteRecord.h"

#include "site/LineList.h"

namespace torvane {

std::vector<std::string> SiteRecord::descLines() const {
    return splitLines(desc).strings();
}

std::string SiteRecord::descriptionLine() const {
    std::string line;
    for (const std::string& part : descLines())
        line.append(part).append(" ");
    return line;
}

} // namespace torvane
