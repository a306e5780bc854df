/*
 * Decides which folder the run keeps its files in, remembers it, and fills it from the installed
 * data when asked to. The path and a pending-layout flag are process-wide state behind two static
 * accessors: setBaseDirectory() stores both, and the next baseDirectory() call clears the flag and
 * does the copying. Until setBaseDirectory() has run, the stored path is empty.
 */
#include "app/BaseDirectory.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

namespace torvane::app {

namespace {

std::filesystem::path& chosen() {
    static std::filesystem::path base;
    return base;
}

// The data home's folder is laid out when first used, not by commands that never touch it.
bool& layOutWhenUsed() {
    static bool pending = false;
    return pending;
}

// An environment variable, with an empty value read as unset.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::filesystem::path defaultBase() {
    if (const auto data = environment("XDG_DATA_HOME"))
        return std::filesystem::path(*data) / "torvane";
    return std::filesystem::path(environment("HOME").value_or(".")) / ".local/share/torvane";
}

} // namespace

std::optional<std::filesystem::path> installedData() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // The link gives the program's own location, whatever the current directory is. The error_code
    // overloads keep a failed lookup or a missing folder from throwing; both fall through to the
    // source tree's data.
    if (!error) {
        const std::filesystem::path installed =
            program.parent_path() / TORVANE_DATA_FROM_BIN / "data";
        if (std::filesystem::is_directory(installed, error))
            return installed.lexically_normal();
    }
    const std::filesystem::path source = TORVANE_SOURCE_DATA;
    if (std::filesystem::is_directory(source, error))
        return source;
    return std::nullopt;
}

void layOut(const std::filesystem::path& base) {
    for (const char* folder : {"sites", "reports", "batch"})
        std::filesystem::create_directories(base / folder);
    const std::optional<std::filesystem::path> shipped = installedData();
    if (!shipped)
        return;
    const auto copyOptions = std::filesystem::copy_options::recursive;
    // An existing data folder is never overwritten, so changes made in it stay; at most a missing
    // help folder is added.
    if (!std::filesystem::exists(base / "data"))
        std::filesystem::copy(*shipped, base / "data", copyOptions);
    else if (!std::filesystem::exists(base / "data/help") &&
             std::filesystem::is_directory(*shipped / "help"))
        std::filesystem::copy(*shipped / "help", base / "data/help", copyOptions);
}

std::filesystem::path chooseBaseDirectory(const std::optional<std::string>& option) {
    if (option && !option->empty())
        return std::filesystem::absolute(*option);
    if (const auto given = environment("TORVANE_BASE_DIR"))
        return std::filesystem::absolute(*given);
    return std::filesystem::absolute(defaultBase());
}

bool isDefaultBaseDirectory(const std::optional<std::string>& option) {
    // Tests the same two sources as chooseBaseDirectory(), an empty option counting as not given;
    // a source added there has to be added here too.
    return !(option && !option->empty()) && !environment("TORVANE_BASE_DIR");
}

const std::filesystem::path& baseDirectory() {
    if (layOutWhenUsed()) {
        // Cleared before the copying, so one setBaseDirectory() call leads to at most one layout.
        layOutWhenUsed() = false;
        layOut(chosen());
    }
    return chosen();
}

const std::filesystem::path& chosenBaseDirectory() {
    return chosen();
}

void setBaseDirectory(std::filesystem::path base, bool layOutOnFirstUse) {
    chosen() = std::move(base);
    layOutWhenUsed() = layOutOnFirstUse;
}

bool dataMissing() {
    std::error_code error;
    // Asking through baseDirectory() carries out a pending layout first, so a fresh default folder
    // gets its data before it is tested.
    if (std::filesystem::is_directory(baseDirectory() / "data", error))
        return false;
    const std::optional<std::filesystem::path> shipped = installedData();
    std::cerr << "torvane: no engine data in " << (baseDirectory() / "data").string()
              << "; copy the installed data there ("
              << (shipped ? "cp -R " + shipped->string() + " " + (baseDirectory() / "data").string()
                          : std::string("the data folder of the source"))
              << ") or leave out --base-dir and TORVANE_BASE_DIR to use ~/.local/share/torvane, "
                 "laid out on first use.\n";
    return true;
}

} // namespace torvane::app
