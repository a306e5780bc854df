/*
 * Maps the 33 profile keys to the strings of a SiteRecord and judges values meant for them. One
 * position, 0 to 32, ties it together: it indexes both key tables, is stored in SiteField, and
 * picks the record's string in in(). siteFieldProblem() changes no record and in() checks nothing,
 * so a value has to be judged before it is written through in().
 */
#include "site/SiteFields.h"

#include "site/IniFile.h"
#include "util/AsciiCase.h"

#include <array>

namespace torvane {

namespace {

// Must stay in step with kShown: siteFields() pairs the two by index, and in() has the same order
// built into its case numbers.
constexpr std::array<std::string_view, 33> kWritten = {
    "FORWARD", "URL",     "TITLE", "desc",  "CATEGORY", "KEY1",  "KEY2",    "KEY3",  "KEY4",
    "KEY5",    "KEY6",    "KEY7",  "KEY8",  "KEY9",     "KEY10", "KEY11",   "KEY12", "KEY13",
    "KEY14",   "KEY15",   "KEY16", "KEY17", "KEY18",    "NAME",  "COMPANY", "CITY",  "COUNTRY",
    "email",   "address", "state", "zip",   "phone",    "fax"};

constexpr std::array<std::string_view, 33> kShown = {
    "FORWARD", "URL",     "TITLE", "DESC",  "CATEGORY", "KEY1",  "KEY2",    "KEY3",  "KEY4",
    "KEY5",    "KEY6",    "KEY7",  "KEY8",  "KEY9",     "KEY10", "KEY11",   "KEY12", "KEY13",
    "KEY14",   "KEY15",   "KEY16", "KEY17", "KEY18",    "NAME",  "COMPANY", "CITY",  "COUNTRY",
    "EMAIL",   "ADDRESS", "STATE", "ZIP",   "PHONE",    "FAX"};

// KEY1 has index 5 and KEY18 index 22, so position 7 is KEY3 and lands in keys[2].
constexpr size_t kFirstKeyword = 5;

} // namespace

size_t SiteField::limit() const {
    // The key and its "=" share the line with the value: with 255 characters to a line, "desc"
    // leaves 255 - 4 - 1 = 250.
    return IniFile::kMaxLine - written.size() - 1;
}

std::string& SiteField::in(SiteRecord& r) const {
    if (position >= kFirstKeyword && position < kFirstKeyword + SiteRecord::kKeywordCount)
        return r.keys[position - kFirstKeyword];
    switch (position) {
    case 0:
        return r.url1;
    case 1:
        return r.url2;
    case 2:
        return r.title;
    case 3:
        return r.desc;
    case 4:
        return r.category;
    case 23:
        return r.name;
    case 24:
        return r.company;
    case 25:
        return r.city;
    case 26:
        return r.country;
    case 27:
        return r.email;
    case 28:
        return r.address;
    case 29:
        return r.state;
    case 30:
        return r.zip;
    case 31:
        return r.phone;
    default:
        return r.fax;
    }
}

const std::string& SiteField::in(const SiteRecord& record) const {
    // The overload above picks a string without writing to the record, and the result is const
    // again.
    return in(const_cast<SiteRecord&>(record));
}

const std::vector<SiteField>& siteFields() {
    // Built at the first call and then kept, so the pointers findSiteField() returns stay valid.
    static const std::vector<SiteField> fields = [] {
        std::vector<SiteField> all;
        for (size_t i = 0; i < kWritten.size(); ++i)
            all.push_back({kWritten[i], kShown[i], i});
        return all;
    }();
    return fields;
}

const SiteField* findSiteField(std::string_view name) {
    for (const SiteField& field : siteFields())
        if (equalsNoCase(field.name, name))
            return &field;
    return nullptr;
}

std::vector<std::string_view> siteFieldNames() {
    return {kShown.begin(), kShown.end()};
}

std::optional<std::string> siteFieldProblem(const SiteField& field, std::string_view value) {
    const bool description = field.position == 3;
    // The explicit lengths keep the NUL in the set; built from the bare literal, either view would
    // be empty.
    const std::string_view breaks =
        description ? std::string_view("\0", 1) : std::string_view("\0\r\n", 3);
    if (value.find_first_of(breaks) != std::string_view::npos)
        return std::string(field.name) + " cannot hold a line break";
    SiteRecord record;
    record.desc = std::string(value);
    // A description is measured as it will be saved, one blank after each memo line: lines of 125
    // and 124 characters make 251 and pass a limit of 250, two of 125 make 252 and do not.
    const size_t length = description ? record.descriptionLine().size() : value.size();
    // The saved description ends with a blank; that blank alone may go.
    if (length > field.limit() + (description ? 1 : 0))
        return std::string(field.name) + " takes at most " + std::to_string(field.limit()) +
               " characters";
    return std::nullopt;
}

void setSiteAddress(SiteRecord& record, std::string_view address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) {
        record.url1 = "http://";
        record.url2 = std::string(address);
    } else {
        // The 3 keeps "://" with the scheme: for "https" it is found at 5, so url1 takes 8
        // characters.
        record.url1 = std::string(address.substr(0, scheme + 3));
        record.url2 = std::string(address.substr(scheme + 3));
    }
    record.updateUrl();
}

std::string descriptionMemo(std::string_view line) {
    // Only one blank goes, so a line ending in two keeps one.
    if (line.ends_with(' '))
        line.remove_suffix(1);
    return std::string(line);
}

} // namespace torvane
