#pragma once

#include <array>
#include <string>
#include <vector>

namespace torvane {

// The current web site: every field is text exactly as the user typed it.
struct SiteRecord {
    static constexpr int kKeywordCount = 18;

    std::string url1 = "http://"; // scheme
    std::string url2;             // address without scheme
    // The full address (the window's hidden box): url1 + url2 as of the last `updateUrl`. The
    // window refreshes it at fixed moments (leaving the address box, after a profile dialog).
    std::string url;
    std::string title;
    std::string desc; // the description memo; its lines are separated by CR LF
    std::string category;
    std::array<std::string, kKeywordCount> keys; // key1 .. key18
    std::string name;
    std::string email;
    std::string company;
    std::string address;
    std::string city;
    std::string state;
    std::string zip;
    std::string country;
    std::string phone;
    std::string fax;

    void updateUrl() { url = url1 + url2; }
    // The memo's lines.
    std::vector<std::string> descLines() const;
    // The description as one line: each memo line followed by one blank.
    std::string descriptionLine() const;

    bool operator==(const SiteRecord&) const = default;
};

} // namespace torvane
