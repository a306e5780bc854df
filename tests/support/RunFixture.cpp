/*
 * Builds the example site and form engine files for run tests, and switches the working folder for
 * the length of a scope.
 */
#include "support/RunFixture.h"

namespace torvane::test {

SiteRecord exampleSite() {
    SiteRecord site;
    site.url1 = "http://";
    site.url2 = "www.example.com/";
    site.title = "Example";
    // Called last, once both parts of the address are set.
    site.updateUrl();
    return site;
}

void writeFormEngine(const TempDir& dir, const std::string& name, const std::string& action,
                     const std::string& method) {
    // The definition is written with CRLF line ends as data/NAME.tvx below the temporary folder.
    dir.write("data/" + name + ".tvx", "[SITE]\r\nACTION=" + action + "\r\nMETHOD=" + method +
                                           "\r\nURL=http://engine.example/\r\n[Fields]\r\n"
                                           "URL=url\r\nTITLE=title\r\n[ExtraFields]\r\n"
                                           "extrafields=0\r\n");
}

EngineList writeFormEngines(const TempDir& dir, int count, const std::string& action) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("Engine " + std::to_string(i));
        writeFormEngine(dir, names.back(), action);
    }
    return makeEngineList(names);
}

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    // The old folder is saved before this change, which affects the whole process and so its other
    // threads.
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, as an exception leaving a
    // destructor would end the program.
    std::filesystem::current_path(previous_, ignored);
}

} // namespace torvane::test
