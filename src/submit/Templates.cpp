/*
 * Builds submission addresses for engines whose request format is compiled in. A constant table
 * pairs an engine name with a path and query holding {slot} markers. `address` looks up the row,
 * reads the engine's host from the settings file under baseDir, then copies the path piece by
 * piece, replacing each marker through `slotValue`. No state is kept between calls, and no
 * escaping happens here, so values must arrive ready to be sent.
 */
#include "submit/Templates.h"

#include "site/IniFile.h"

#include <algorithm>
#include <array>

namespace torvane {

namespace {

struct Template {
    std::string_view engine;
    // The path and query: literal text with {value} slots. Literal pieces are sent as written
    // (some are stored already escaped, like "Add%2FUpdate+URL").
    std::string_view path;
};

// The array size must equal the number of rows: a spare element would have an empty engine name,
// which a lookup of "" would match. Every slot name must be one that `slotValue` knows, and every
// '{' needs its '}'.
constexpr std::array<Template, 18> kTemplates = {{
    {"Infoseek",
     "/AddURL/addurl?sv=IS&lk=ip-noframes&nh=10&url={address}&CAT=Add%2FUpdate+URL&pg=URL.html"},
    {"Meta Data", "/cgi-bin/RDU/Harvest/admin.cgi?url={address}&node=Rootnodes&Depth=0&max_url=1"},
    {"Lycos UK", "/cgi-bin/spider_now.pl?query={address}&email={email}"},
    {"Lycos Germany", "/cgi-bin/spider_now.pl?query={address}&email={email}"},
    {"Lycos Sweden", "/cgi-bin/urlSave?url={address}"},
    {"Lycos", "/cgi-bin/spider_now.pl?query={address}&email={email}"},
    {"Intersearch", "/cgi-bin/add?u={address}"},
    {"Infospace",
     "/{infospace}/homepage?type=biz&title={title}&url={address}&keywords={keywords}"
     "&org={company}&city={city}&state={state}&country={country}&name={name}&email={email}"
     "&phone={phone}&fax={fax}&descrip={description}&arbooos=1"},
    {"HotBot", "/addurl2.html?newurl={address}&email={email}"},
    {"Fireball", "/register-fireball.fcg?url={address}&action=register"},
    {"Eule", "/cgi-bin/addurl.exe?URL={address}"},
    {"Scrub The Web",
     "/cgi-bin/addurl.cgi?action=Add+Listing&Title={title}&Email={email}&URL={address}"
     "&cat={category}&Description={description}&Keywords={keywords}"},
    {"Northern Light",
     "/cgi-bin/urlsubmit.pl?page={address}&contact={name}&email={email}&sb.x=37&sb.y=9"},
    {"Austronaut", "/cgi-bin/url.pl?url={address}"},
    {"Ariana", "/abin/addurl.pl?url={address}"},
    {"Anzwers", "/{anzwers}/addurl.html?newurl={address}&email={email}&Send=Send"},
    // The engine asks for the State field under "country".
    {"Euro Seek Links",
     "/page?page=addurl2&ifl=uk&urlen={address}&name={name}&email={email}&sitename={title}"
     "&desc={description}&cat={category}&country={state}"},
    {"Alta Vista", "/cgi-bin/newurl?ad=1&q={address}"},
}};

// Compares the whole name, so "Lycos" does not pick "Lycos UK" and row order does not matter. The
// pointer refers to the constant table and stays valid for the life of the program.
const Template* find(std::string_view engine) {
    auto it = std::find_if(kTemplates.begin(), kTemplates.end(),
                           [&](const Template& t) { return t.engine == engine; });
    return it == kTemplates.end() ? nullptr : &*it;
}

// Most slots come from the caller's values; the two segment slots come from the same settings
// section as the hosts.
std::string slotValue(std::string_view slot, const TemplateValues& v, const IniFile& hosts) {
    if (slot == "address")
        return v.address;
    if (slot == "title")
        return v.title;
    if (slot == "description")
        return v.description;
    if (slot == "keywords")
        return v.keywords;
    if (slot == "name")
        return v.name;
    if (slot == "email")
        return v.email;
    if (slot == "company")
        return v.company;
    if (slot == "city")
        return v.city;
    if (slot == "state")
        return v.state;
    if (slot == "country")
        return v.country;
    if (slot == "phone")
        return v.phone;
    if (slot == "fax")
        return v.fax;
    if (slot == "category")
        return v.categoryValue;
    if (slot == "infospace")
        return hosts.readString(BuiltInTemplates::kHostsSection,
                                BuiltInTemplates::kInfospaceSegmentKey, "");
    if (slot == "anzwers")
        return hosts.readString(BuiltInTemplates::kHostsSection,
                                BuiltInTemplates::kAnzwersSegmentKey, "");
    // An unknown slot name yields empty text, so a misspelt slot in the table vanishes from the
    // address without an error.
    return {};
}

} // namespace

bool BuiltInTemplates::has(std::string_view engine) {
    return find(engine) != nullptr;
}

// For "Ariana" with host "h:81" and address value "x%2Fy", the loop appends "/abin/addurl.pl?url="
// and then "x%2Fy", after which the path is empty and the loop ends.
std::optional<std::string> BuiltInTemplates::address(const std::filesystem::path& baseDir,
                                                     std::string_view engine,
                                                     const TemplateValues& values) {
    const Template* t = find(engine);
    if (!t)
        return std::nullopt;
    const IniFile hosts(baseDir / kHostsFile);
    std::string out = "http://" + hosts.readString(kHostsSection, t->engine, "");
    std::string_view path = t->path;
    while (!path.empty()) {
        const size_t open = path.find('{');
        // Text after the last slot, such as "&Send=Send", is copied whole here.
        if (open == std::string_view::npos) {
            out.append(path);
            break;
        }
        const size_t close = path.find('}', open);
        out.append(path.substr(0, open));
        // The value goes straight to the output and is not scanned again, so a '{' inside a site's
        // title cannot be taken for a slot.
        out.append(slotValue(path.substr(open + 1, close - open - 1), values, hosts));
        path.remove_prefix(close + 1);
    }
    return out;
}

} // namespace torvane
