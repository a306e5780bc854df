#pragma once

#include <filesystem>
#include <optional>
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

// A hosts.tvx that came from the update server, made fit to replace the local one: its
// [Update] sections give way to the local file's (none when `local` has none), so that the
// server, or whoever answers in its place, cannot point the next update at another host or
// account. Its other sections are kept.
std::string keepLocalUpdateAccount(std::string downloaded, const std::optional<std::string>& local);

} // namespace torvane
