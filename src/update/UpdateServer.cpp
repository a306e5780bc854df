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

} // namespace torvane
