#pragma once

#include <filesystem>
#include <string>

namespace torvane {

// The update server of this installation: data/hosts.tvx, section [Update], keys Host
// ("name" or "name:port"), User and Password. Missing keys read as empty.
struct UpdateServer {
    static constexpr const char* kFile = "data/hosts.tvx";
    static constexpr const char* kSection = "Update";

    std::string host;
    std::string user;
    std::string password;

    static UpdateServer read(const std::filesystem::path& baseDir);
};

} // namespace torvane
