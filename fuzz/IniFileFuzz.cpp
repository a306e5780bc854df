// Feeds arbitrary bytes to the INI reader, then arbitrary edits to the writer, and checks the
// dialect's promises: no crash, rewriting is stable, and whatever is written reads back the same,
// in memory and after a save and a fresh read.
#include "FuzzCheck.h"
#include "engines/EngineDefinition.h"
#include "site/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace torvane;
using torvane::fuzz::check;

namespace {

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

// The dialect's reading rules applied the plain way, line by line, as the reference for the
// reader's own faster scan: the sections' names and their rewrite.
std::pair<std::vector<std::string>, std::string> reference(const std::string& bytes) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::map<std::string, size_t> seen;
    std::vector<std::string>* current = nullptr;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, std::min<size_t>(end - at, IniFile::kMaxLine));
        at = end;
        if (at < bytes.size() && bytes[at] == '\r')
            at += (at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1;
        else if (at < bytes.size())
            ++at;
        if (line.empty() || line == "\x1A")
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            if (seen.emplace(foldCase(name), sections.size()).second) {
                sections.push_back({name, {}});
                current = &sections.back().second;
            } else {
                current = nullptr;
            }
            continue;
        }
        if (current)
            current->push_back(line);
    }
    std::vector<std::string> names;
    std::string written;
    for (const auto& [name, lines] : sections) {
        names.push_back(name);
        if (lines.empty())
            continue;
        written += "[" + name + "]\r\n";
        for (const std::string& line : lines)
            written += line + "\r\n";
        written += "\r\n";
    }
    return {names, written};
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
    const std::string bytes = in.ConsumeRandomLengthString(4096);
    IniFile ini = IniFile::fromBytes(bytes);
    const auto [names, written] = reference(bytes);
    check(ini.sectionNames() == names, "the sections differ from the plain reading");
    check(ini.serialize() == written, "the rewrite differs from the plain reading");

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

    std::map<std::string, std::string> values;
    while (in.remaining_bytes() > 0) {
        const std::string section = in.ConsumeRandomLengthString(300);
        if (in.ConsumeBool()) {
            ini.eraseSection(section);
            check(!ini.hasSection(section), "an erased section is still there");
            for (auto it = values.begin(); it != values.end();)
                it = it->first.rfind(sectionId(section), 0) == 0 ? values.erase(it) : std::next(it);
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
        values[sectionId(section) + foldCase(key)] = expected;
    }

    // Rewriting is stable, and a fresh read of the rewrite finds what was there.
    const std::string once = ini.serialize();
    IniFile again = IniFile::fromBytes(once);
    check(again.serialize() == once, "a rewrite changes on the next rewrite");
    const auto before = contents(ini);
    const auto after = contents(again);
    check(before == after, "a rewrite changes what reads back");
    for (const auto& [name, value] : values) {
        auto it = after.find(name);
        check(it != after.end() && it->second == value, "a written value is lost by a rewrite");
    }
    return 0;
}
