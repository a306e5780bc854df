// Feeds arbitrary bytes to the INI reader, then arbitrary edits to the writer, and checks the
// dialect's promises: no crash, rewriting is stable, and whatever is written reads back the same,
// in memory and after a save and a fresh read.
#include "engines/EngineDefinition.h"
#include "site/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace torvane;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// A name or value as the writer stores it: up to its first line break, at most `limit` bytes.
std::string oneLine(std::string text, size_t limit = IniFile::kMaxLine) {
    text = text.substr(0, text.find_first_of("\r\n"));
    if (text.size() > limit)
        text.resize(limit);
    return text;
}
std::string sectionId(const std::string& section) {
    return foldCase(oneLine(section, IniFile::kMaxLine - 2)) + '\n';
}

// Every value of every section, as read.
std::map<std::string, std::string> contents(const IniFile& ini) {
    std::map<std::string, std::string> all;
    for (const std::string& section : ini.sectionNames())
        for (const std::string& key : ini.sectionKeys(section))
            all[sectionId(section) + foldCase(key)] = ini.readString(section, key, "\x01");
    return all;
}

// A key as the program writes them: a plain name, never holding "=" or a line break, never
// starting with "[".
bool plainKey(const std::string& key) {
    return key.size() < 100 && key.find_first_of("=\r\n") == std::string::npos &&
           (key.empty() || key.front() != '[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    IniFile ini = IniFile::fromBytes(in.ConsumeRandomLengthString(4096));

    // The reader is self-consistent, and the definition reader copes with whatever it finds.
    for (const std::string& section : ini.sectionNames()) {
        check(ini.hasSection(section), "a listed section is not found");
        for (const std::string& key : ini.sectionKeys(section))
            check(ini.hasKey(section, key), "a listed key is not found");
    }
    try {
        EngineDefinition::fromBytes("fuzz", ini.serialize()).extraFields();
    } catch (const std::runtime_error&) {
    }

    std::map<std::string, std::string> written;
    while (in.remaining_bytes() > 0) {
        const std::string section = in.ConsumeRandomLengthString(300);
        if (in.ConsumeBool()) {
            ini.eraseSection(section);
            check(!ini.hasSection(section), "an erased section is still there");
            for (auto it = written.begin(); it != written.end();)
                it =
                    it->first.rfind(sectionId(section), 0) == 0 ? written.erase(it) : std::next(it);
            continue;
        }
        const std::string key = in.ConsumeRandomLengthString(120);
        const std::string value = in.ConsumeRandomLengthString(300);
        if (!plainKey(key))
            continue;
        ini.writeString(section, key, value);
        const std::string expected = oneLine(key + "=" + oneLine(value)).substr(key.size() + 1);
        check(ini.readString(section, key, "\x01") == expected,
              "a written value reads back changed");
        written[sectionId(section) + foldCase(key)] = expected;
    }

    // Rewriting is stable, and a fresh read of the rewrite finds what was there.
    const std::string once = ini.serialize();
    IniFile again = IniFile::fromBytes(once);
    check(again.serialize() == once, "a rewrite changes on the next rewrite");
    const auto before = contents(ini);
    const auto after = contents(again);
    check(before == after, "a rewrite changes what reads back");
    for (const auto& [name, value] : written) {
        auto it = after.find(name);
        check(it != after.end() && it->second == value, "a written value is lost by a rewrite");
    }
    return 0;
}
