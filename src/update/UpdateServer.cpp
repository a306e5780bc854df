#include "update/UpdateServer.h"

#include "site/IniFile.h"

namespace torvane {

UpdateServer UpdateServer::read(const std::filesystem::path& baseDir) {
    const IniFile hosts(baseDir / kFile);
    UpdateServer server;
    server.host = hosts.readString(kSection, "Host", "");
    server.user = hosts.readString(kSection, "User", "");
    server.password = hosts.readString(kSection, "Password", "");
    return server;
}

std::string keepLocalUpdateAccount(std::string downloaded,
                                   const std::optional<std::string>& local) {
    const IniFile own = IniFile::fromBytes(local.value_or(std::string()));
    IniFile fresh = IniFile::fromBytes(downloaded);
    if (!fresh.hasSection(UpdateServer::kSection) && !own.hasSection(UpdateServer::kSection))
        return downloaded;
    // Erasing the first section of the name drops the later ones with it.
    fresh.eraseSection(UpdateServer::kSection);
    // Key by key, first occurrences only, so the account reads back exactly as the local file
    // gave it.
    for (const std::string& key : own.sectionKeys(UpdateServer::kSection))
        fresh.writeString(UpdateServer::kSection, key,
                          own.readString(UpdateServer::kSection, key, ""));
    return fresh.serialize();
}

} // namespace torvane
