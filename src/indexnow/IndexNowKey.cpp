/*
 * Makes and checks IndexNow keys, writes the key file and works out the address at which a site
 * serves it. The same character and length rule guards both a key's use and the writing of its
 * file. `keyLocationFor` gives the key file's address, and `keyFolder` cuts such an address down
 * to its folder.
 */
#include "indexnow/IndexNowKey.h"

#include "indexnow/WebAddress.h"
#include "util/FileIo.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace torvane {

namespace {

constexpr size_t kMinKeyLength = 8;
constexpr size_t kMaxKeyLength = 128;

bool isKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

bool isValidIndexNowKey(std::string_view key) {
    if (key.size() < kMinKeyLength || key.size() > kMaxKeyLength)
        return false;
    for (const char c : key)
        if (!isKeyCharacter(c))
            return false;
    return true;
}

// An empty key is tested first because it would also fail the validity check, and the user needs
// to hear that it is unset, not malformed.
void requireUsableKey(std::string_view key) {
    if (key.empty())
        throw IndexNowRefusal("IndexNowKey is not set: make a key with New Key on the Options tab "
                              "(or torvane indexnow key --new) and publish its key file");
    if (!isValidIndexNowKey(key))
        throw IndexNowRefusal("IndexNowKey is not a valid key: it must be 8 to 128 characters of "
                              "a-z, A-Z, 0-9 and -");
}

std::string newIndexNowKey() {
    unsigned char random[16];
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on until the buffer is full.
    while (filled < sizeof random) {
        const ssize_t got = ::getrandom(random + filled, sizeof random - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "No random bytes for a key");
        }
        filled += static_cast<size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    // Each byte gives two digits, high half first: 0x3F becomes "3f". The 16 bytes make 32
    // characters, within the allowed length and character set.
    for (const unsigned char byte : random) {
        key.push_back(kHex[byte >> 4]);
        key.push_back(kHex[byte & 0x0F]);
    }
    return key;
}

std::string keyFileName(std::string_view key) {
    return std::string(key) + ".txt";
}

std::filesystem::path writeKeyFile(const std::filesystem::path& folder, const std::string& key) {
    // The name comes from the key, so a key that is not one could name a path elsewhere.
    if (!isValidIndexNowKey(key))
        throw std::runtime_error("IndexNowKey is not a valid key; no key file was written");
    const std::filesystem::path file = folder / keyFileName(key);
    std::error_code ignored; // a folder that cannot be made fails the write, with its name
    std::filesystem::create_directories(folder, ignored);
    writeChosenFile(file, key);
    return file;
}

std::string keyLocationFor(const WebAddress& site, const IndexNowKeySettings& settings) {
    const std::string& location = settings.keyLocation;
    if (location.empty())
        return site.origin() + "/" + keyFileName(settings.key);
    // A single leading slash means a path on the site. Two slashes would name a host, so such a
    // text goes on to the address parsing below.
    if (location.front() == '/' && (location.size() < 2 || location[1] != '/'))
        return site.origin() + webAddressFromSiteText(location);
    const auto address = parseWebAddress(webAddressFromSiteText(location));
    if (!address)
        throw IndexNowRefusal("IndexNowKeyLocation is neither a path from the site's root nor an "
                              "http or https address");
    if (address->host != site.host)
        throw IndexNowRefusal("IndexNowKeyLocation " + location + " is not on " + site.host +
                              ": the key file must be on the site it proves");
    if (address->scheme != site.scheme)
        throw IndexNowRefusal("IndexNowKeyLocation " + location + " is " + address->scheme +
                              " but the site " + site.origin() + " is " + site.scheme +
                              ": the key file must be served on the site's own scheme");
    return webAddressFromSiteText(location);
}

} // namespace torvane

namespace torvane {

// Expects an absolute address, scheme included. One ending in "/keys/abc.txt?v=a/b" is cut after
// "/keys/"; one with no path just gains a slash.
std::string keyFolder(const std::string& keyLocation) {
    const std::size_t pathStart = keyLocation.find('/', keyLocation.find("://") + 3);
    if (pathStart == std::string::npos)
        return keyLocation + "/";
    // Slashes in a query or fragment must not count as folders. With neither present the search
    // gives npos, and the minimum falls back to the full length.
    const std::size_t pathEnd =
        std::min(keyLocation.find_first_of("?#", pathStart), keyLocation.size());
    return keyLocation.substr(0, keyLocation.rfind('/', pathEnd - 1) + 1);
}

} // namespace torvane
