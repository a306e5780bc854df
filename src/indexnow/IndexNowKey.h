#pragma once

#include "settings/AppSettings.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

struct WebAddress;

// The key by which a site owner proves to IndexNow engines that the submitted URLs are theirs:
// the settings IndexNowKey and IndexNowKeyLocation.
struct IndexNowKeySettings {
    std::string key;
    // Empty: SCHEME://HOST/KEY.txt of each site. A path ("/keys/KEY.txt") is taken from each
    // site's root; a full address serves only the sites of its own host.
    std::string keyLocation;

    static IndexNowKeySettings from(const AppSettings& settings) {
        return {settings.indexNowKey, settings.indexNowKeyLocation};
    }
};

// A request that cannot be made as the settings or the site stand; what() says which one to
// fix. Nothing is sent for it.
class IndexNowRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 8 to 128 characters of a-z, A-Z, 0-9 and "-".
bool isValidIndexNowKey(std::string_view key);

// Throws IndexNowRefusal, naming the setting, for an unset or malformed key.
void requireUsableKey(std::string_view key);

// 32 hexadecimal characters from the system's cryptographic random source.
std::string newIndexNowKey();

// The key file's name: KEY.txt.
std::string keyFileName(std::string_view key);

// Writes KEY.txt holding the key alone into `folder` (made when missing), to be uploaded to the
// site's root, and returns its path. Throws std::runtime_error when the key is not valid or the
// file cannot be written.
std::filesystem::path writeKeyFile(const std::filesystem::path& folder, const std::string& key);

// Where the engines will look for the key of the site whose origin is SCHEME://HOST[:PORT].
// Throws IndexNowRefusal naming IndexNowKeyLocation when the setting cannot serve this site: a
// full address on another host, or on another scheme than the site's.
std::string keyLocationFor(const WebAddress& site, const IndexNowKeySettings& settings);

// The folder whose URLs a key file at `keyLocation` (a full address) covers, with its closing
// "/": the engines take a key file as proof only for its own folder and below.
std::string keyFolder(const std::string& keyLocation);

} // namespace torvane
