// Feeds arbitrary bytes to the settings file reader, then arbitrary settings to the writer, and
// checks what the settings store relies on: no crash, a rewrite is stable, a value set reads back
// the same, in memory and after the rewrite is read afresh, and values not set stay as they were.
#include "FuzzCheck.h"
#include "settings/SettingsFile.h"
#include "util/AsciiCase.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <optional>
#include <string>

using namespace torvane;
using torvane::fuzz::check;

namespace {

bool breaksLine(const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// A subkey and value name as the store writes them: no line break anywhere, and a name that is
// not empty, holds no "=" and does not open a subkey.
bool storable(const std::string& subkey, const std::string& name) {
    return !breaksLine(subkey) && !breaksLine(name) && !name.empty() && name.front() != '[' &&
           name.find('=') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    SettingsFile file = SettingsFile::parse(in.ConsumeRandomLengthString(4096));
    const std::string once = file.serialize();
    check(SettingsFile::parse(once).serialize() == once, "a rewrite changes on the next rewrite");

    // What each value asked about or set must read: names match without regard to case.
    std::map<std::string, std::pair<std::string, std::string>> names;
    std::map<std::string, std::optional<std::string>> expected;
    while (in.remaining_bytes() > 0) {
        const std::string subkey = in.ConsumeBool() ? "init" : in.ConsumeRandomLengthString(40);
        const std::string name = in.ConsumeRandomLengthString(40);
        const bool write = in.ConsumeBool();
        const std::string value = in.ConsumeRandomLengthString(200);
        if (!storable(subkey, name))
            continue;
        const std::string id = foldCase(subkey) + '\n' + foldCase(name);
        names.emplace(id, std::make_pair(subkey, name));
        if (write && !breaksLine(value)) {
            file.set(subkey, name, value);
            check(file.value(subkey, name) == value, "a value set reads back changed");
            expected[id] = value;
        } else {
            expected.emplace(id, file.value(subkey, name));
        }
    }

    const SettingsFile again = SettingsFile::parse(file.serialize());
    check(again.serialize() == file.serialize(), "a rewrite after changes is not stable");
    for (const auto& [id, value] : expected) {
        const auto& [subkey, name] = names.at(id);
        check(file.value(subkey, name) == value, "setting one value changed another");
        check(again.value(subkey, name) == value, "a value is lost by a rewrite");
    }
    return 0;
}
