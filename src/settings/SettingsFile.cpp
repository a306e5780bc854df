#include "settings/SettingsFile.h"

#include "site/IniFile.h"
#include "site/LineList.h"
#include "util/FileIo.h"

namespace torvane {

namespace {

bool isSubkeyLine(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// The value name of a "Name=value" line; a line without "=" names nothing.
std::optional<std::string_view> nameOf(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, equals);
}

} // namespace

SettingsFile SettingsFile::read(const std::filesystem::path& path) {
    return parse(readFile(path).value_or(""));
}

SettingsFile SettingsFile::parse(std::string_view bytes) {
    SettingsFile file;
    Subkey* current = nullptr;
    for (std::string& line : splitLines(bytes)) {
        if (line.empty())
            continue;
        if (isSubkeyLine(line)) {
            const std::string name = line.substr(1, line.size() - 2);
            // A subkey written twice continues the first one; its values come after, so the
            // first occurrence of a name still counts.
            current = file.find(name);
            if (!current)
                current = &file.subkeys_.emplace_back(Subkey{name, {}});
        } else if (current) {
            current->lines.push_back(std::move(line));
        } else {
            file.preamble_.push_back(std::move(line));
        }
    }
    return file;
}

SettingsFile::Subkey* SettingsFile::find(std::string_view subkey) {
    for (Subkey& candidate : subkeys_)
        if (equalsNoCase(candidate.name, subkey))
            return &candidate;
    return nullptr;
}

const SettingsFile::Subkey* SettingsFile::find(std::string_view subkey) const {
    return const_cast<SettingsFile*>(this)->find(subkey);
}

std::optional<std::string> SettingsFile::value(std::string_view subkey,
                                               std::string_view name) const {
    const Subkey* found = find(subkey);
    if (!found)
        return std::nullopt;
    for (const std::string& line : found->lines) {
        const auto lineName = nameOf(line);
        if (lineName && equalsNoCase(*lineName, name))
            return line.substr(lineName->size() + 1);
    }
    return std::nullopt;
}

void SettingsFile::set(std::string_view subkey, std::string_view name, std::string_view value) {
    Subkey* target = find(subkey);
    if (!target)
        target = &subkeys_.emplace_back(Subkey{std::string(subkey), {}});
    std::string line = std::string(name) + "=" + std::string(value);
    for (std::string& existing : target->lines) {
        const auto lineName = nameOf(existing);
        if (lineName && equalsNoCase(*lineName, name)) {
            existing = std::move(line);
            return;
        }
    }
    target->lines.push_back(std::move(line));
}

std::string SettingsFile::serialize() const {
    std::string out;
    for (const std::string& line : preamble_)
        out.append(line).append("\r\n");
    for (const Subkey& subkey : subkeys_) {
        out.append("[").append(subkey.name).append("]\r\n");
        for (const std::string& line : subkey.lines)
            out.append(line).append("\r\n");
        out.append("\r\n");
    }
    return out;
}

void SettingsFile::write(const std::filesystem::path& path) const {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    writeFileAtomic(path, serialize());
}

} // namespace torvane
