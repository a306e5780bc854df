/*
 * Builds a complete HTML page from the Page Builder's fields and a site record, along with the
 * starting description and the refusal message that go with it. Text takes one path: pageText
 * turns windows-1252 into clean single-line UTF-8, and the value stays unescaped until the line
 * that puts it into the page. Addresses go through libcurl's parser and then addressText, since
 * they need percent escapes before any HTML escaping. No state is kept between calls.
 * modernPageText does not check its input, so modernPageRefusal has to be asked first.
 */
#include "pagebuilder/ModernPage.h"

#include "util/AsciiCase.h"
#include "util/CodePage.h"
#include "util/CurlUrl.h"
#include "util/FileIo.h"
#include "util/HtmlText.h"
#include "util/PercentEncoding.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace torvane {

namespace {

// What the profile store and the request builder put into fields left empty. They say nothing
// about the site, so they never reach the page.
bool isPlaceholder(std::string_view value) {
    // Compared as whole values without regard to letter case: "na" counts as a placeholder, "NA
    // Motors" does not. An empty value counts as one too.
    static constexpr std::string_view kPlaceholders[] = {
        "None Entered",           "None@Entered",         "NA", "00000", "000-000-0000",
        "No Description Entered", "webmaster@example.com"};
    for (const std::string_view placeholder : kPlaceholders)
        if (equalsNoCase(value, placeholder))
            return true;
    return value.empty();
}

// Site text as one line of UTF-8: line breaks, tabs and other control characters become spaces
// (a C1 control, from a byte windows-1252 leaves undefined, is no character of a page), runs of
// spaces one space, and the ends trimmed.
std::string pageText(std::string_view windows1252) {
    const std::string utf8 = utf8FromWindows1252(windows1252);
    std::string out;
    // A space is only remembered here and written once another character follows. So " a \t b "
    // gives "a b": the leading run finds `out` empty, and the last one is never written.
    bool space = false;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const bool c0 = byte < 0x20 || byte == 0x7F;
        // In UTF-8 the C1 controls are the byte pairs C2 80 to C2 9F. C2 A0, the no-break space,
        // lies just past them and is kept.
        const bool c1 =
            byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (c0 || c1 || byte == ' ') {
            space = !out.empty();
            // The second byte of a C1 pair goes with the first; left behind, it would be a stray
            // continuation byte and make the output invalid UTF-8.
            i += c1 ? 1 : 0;
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += utf8[i];
    }
    return out;
}

// A site field as the page shows it; empty for a placeholder.
std::string contactText(std::string_view field) {
    // Cleaned before it is compared, so spaces around a placeholder do not hide it: " na " becomes
    // "na" and is dropped.
    std::string text = pageText(field);
    return isPlaceholder(text) ? std::string() : text;
}

// The address when it is a full http or https address (with a host), normalised by libcurl.
std::optional<std::string> fullWebAddress(const std::string& address,
                                          const std::string& base = {}) {
    // Relative to `base` when there is one; spaces and non-ASCII characters are escaped.
    const CurlUrl url = parseCurlUrl(address, CURLU_URLENCODE, base);
    if (!url)
        return std::nullopt;
    const auto scheme = curlUrlPart(url.get(), CURLUPART_SCHEME);
    if (!scheme || (foldCase(*scheme) != "http" && foldCase(*scheme) != "https"))
        return std::nullopt;
    const auto host = curlUrlPart(url.get(), CURLUPART_HOST);
    if (!host || host->empty())
        return std::nullopt;
    return curlUrlPart(url.get(), CURLUPART_URL);
}

// The keywords that say something, each once (letter case aside), in their order.
std::vector<std::string> visibleKeywords(const EntryPage& page) {
    std::vector<std::string> keywords;
    for (const std::string& key : page.keys) {
        std::string text = pageText(key);
        if (text.empty())
            continue;
        bool seen = false;
        // Compared after cleaning, so " red  hat" and "Red hat" are one keyword, and the spelling
        // met first is the one kept. With 16 keys at most, a plain search through the list is
        // enough.
        for (const std::string& earlier : keywords)
            seen = seen || equalsNoCase(earlier, text);
        if (!seen)
            keywords.push_back(std::move(text));
    }
    return keywords;
}

// JSON made safe inside a script element: "<", ">" and "&" only stand inside strings there, and
// as escapes they cannot end the element ("</script>") or open a comment.
std::string scriptJson(const nlohmann::json& value) {
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw and no page would be made.
    const std::string text = value.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else
            out += c;
    }
    return out;
}

// Cleaned UTF-8, not yet escaped, because the same values go into both the JSON and the HTML
// footer. An empty string means the field is left out there.
struct Contact {
    std::string company, street, city, state, zip, country, phone, email;
};

// The values are matched to Contact's fields by position alone, so both lists must change
// together.
Contact contactOf(const SiteRecord& site) {
    return {contactText(site.company), contactText(site.address), contactText(site.city),
            contactText(site.state),   contactText(site.zip),     contactText(site.country),
            contactText(site.phone),   contactText(site.email)};
}

nlohmann::json structuredData(const std::string& title, const std::string& description,
                              const std::string& url, const std::optional<std::string>& image,
                              const std::vector<std::string>& keywords, const Contact& contact) {
    nlohmann::json website = {
        {"@type", "WebSite"}, {"@id", url + "#website"}, {"url", url}, {"name", title}};
    if (!description.empty())
        website["description"] = description;
    if (!keywords.empty()) {
        std::string joined;
        for (const std::string& keyword : keywords)
            joined += (joined.empty() ? "" : ", ") + keyword;
        website["keywords"] = joined;
    }
    nlohmann::json graph = nlohmann::json::array();
    // An organization needs a name: without the company there is none to describe.
    if (!contact.company.empty()) {
        nlohmann::json organization = {{"@type", "Organization"},
                                       {"@id", url + "#organization"},
                                       {"name", contact.company},
                                       {"url", url}};
        if (!contact.email.empty())
            organization["email"] = contact.email;
        if (!contact.phone.empty())
            organization["telephone"] = contact.phone;
        if (image)
            organization["logo"] = *image;
        nlohmann::json address = {{"@type", "PostalAddress"}};
        const std::pair<const char*, const std::string*> parts[] = {
            {"streetAddress", &contact.street},
            {"addressLocality", &contact.city},
            {"addressRegion", &contact.state},
            {"postalCode", &contact.zip},
            {"addressCountry", &contact.country}};
        for (const auto& [name, value] : parts)
            if (!value->empty())
                address[name] = *value;
        // "@type" is already one member, so a size of 1 means that no part of the address was
        // known and it is left out.
        if (address.size() > 1)
            organization["address"] = address;
        // Has to be set before the push below, which copies `website` into the graph; a later
        // change would not reach the copy.
        website["publisher"] = {{"@id", url + "#organization"}};
        graph.push_back(website);
        graph.push_back(organization);
    } else {
        graph.push_back(website);
    }
    return {{"@context", "https://schema.org"}, {"@graph", graph}};
}

// Collects the page line by line, adding the LF itself, so callers pass lines without an ending.
class Lines {
public:
    void add(const std::string& line) { text_ += line + "\n"; }
    // Moves the text out, so it is called once, after the last add.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// An address (the link, an image name) as it goes into the page: what cannot stand in an address
// is escaped, so a quote or a space in it makes no malformed address.
std::string addressText(const std::string& utf8) {
    // "%" is not in the list below, so escapes already made by the first pass are not escaped a
    // second time.
    std::string out;
    for (const char c : percentEncodeUnprintable(utf8)) {
        if (std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos)
            appendPercentEscape(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

// Adds the surrounding quotes itself. Callers pass plain UTF-8; a value escaped beforehand would
// show its "&" as "&amp;".
std::string attribute(const std::string& utf8) {
    return "\"" + htmlEscaped(utf8) + "\"";
}

} // namespace

// The cleaned text serves only to decide whether there is a description; what is returned comes
// from the site record in its own code page, because modernPageText converts it later. If only
// spaces were found, npos + 1 is 0 and the result is empty.
std::string modernPageDescription(const SiteRecord& site) {
    const std::string description = pageText(site.desc);
    if (isPlaceholder(description))
        return site.title;
    // Back to the site's code page: the box holds windows-1252 like every other field.
    return site.descriptionLine().substr(0, site.descriptionLine().find_last_not_of(' ') + 1);
}

// The order matters: fillFromSite also sets a description, which the second step replaces.
void fillModernPageFromSite(EntryPage& page, const SiteRecord& site) {
    page.fillFromSite(site);
    page.description = modernPageDescription(site);
}

// Reports the first problem only, the title before the link. The title is judged after cleaning,
// so one made of spaces or control characters counts as missing.
std::optional<std::string> modernPageRefusal(const EntryPage& page) {
    if (pageText(page.title).empty())
        return "You Must Enter a Site Title.";
    if (!fullWebAddress(utf8FromWindows1252(page.link)))
        return "The modern page links to your home page by its full address: enter one that "
               "begins with http:// or https://.";
    return std::nullopt;
}

std::string modernPageText(const EntryPage& page, const SiteRecord& site) {
    const std::string title = pageText(page.title);
    const std::string description = pageText(page.description);
    // Falls back to the link as typed when it is not a full address, so a page is still made for a
    // caller that skipped modernPageRefusal.
    const std::string url = addressText(
        fullWebAddress(utf8FromWindows1252(page.link)).value_or(utf8FromWindows1252(page.link)));
    const std::string imageName = pageText(page.image);
    const std::optional<std::string> image =
        imageName.empty() ? std::nullopt : fullWebAddress(imageName, url);
    const std::vector<std::string> keywords = visibleKeywords(page);
    const Contact contact = contactOf(site);

    Lines out;
    out.add("<!DOCTYPE html>");
    out.add("<html>");
    out.add("<head>");
    out.add("<meta charset=\"utf-8\">");
    out.add("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    out.add("<title>" + htmlEscaped(title) + "</title>");
    if (!description.empty())
        out.add("<meta name=\"description\" content=" + attribute(description) + ">");
    out.add("<link rel=\"canonical\" href=" + attribute(url) + ">");
    out.add("<meta property=\"og:type\" content=\"website\">");
    out.add("<meta property=\"og:title\" content=" + attribute(title) + ">");
    if (!description.empty())
        out.add("<meta property=\"og:description\" content=" + attribute(description) + ">");
    out.add("<meta property=\"og:url\" content=" + attribute(url) + ">");
    if (image)
        out.add("<meta property=\"og:image\" content=" + attribute(*image) + ">");
    out.add("<script type=\"application/ld+json\">");
    // Not HTML-escaped, because a script element's content is raw text: an entity there would be
    // read literally and end up in the data.
    out.add(scriptJson(structuredData(title, description, url, image, keywords, contact)));
    out.add("</script>");
    out.add("<style>");
    out.add("body { font-family: sans-serif; line-height: 1.5; max-width: 40em; margin: 2em auto; "
            "padding: 0 1em; }");
    out.add("img { max-width: 100%; height: auto; }");
    out.add("</style>");
    out.add("</head>");
    out.add("<body>");
    out.add("<main>");
    out.add("<h1>" + htmlEscaped(title) + "</h1>");
    if (!imageName.empty())
        out.add("<p><img src=" + attribute(addressText(imageName)) + " alt=" + attribute(title) +
                "></p>");
    if (!description.empty())
        out.add("<p>" + htmlEscaped(description) + "</p>");
    if (!keywords.empty()) {
        out.add("<ul class=\"keywords\">");
        for (const std::string& keyword : keywords)
            out.add("<li>" + htmlEscaped(keyword) + "</li>");
        out.add("</ul>");
    }
    out.add("<p><a href=" + attribute(url) + ">Visit " + htmlEscaped(title) + "</a></p>");
    out.add("</main>");

    // Holds footer lines that are already escaped, so the "<br>" added further down remains
    // markup.
    std::vector<std::string> address;
    for (const std::string* line : {&contact.company, &contact.street})
        if (!line->empty())
            address.push_back(htmlEscaped(*line));
    std::string place;
    // Joins whichever parts are known with single spaces: zip "12345" and city "Springfield" alone
    // give "12345 Springfield".
    for (const std::string* part : {&contact.zip, &contact.city, &contact.state, &contact.country})
        if (!part->empty())
            place += (place.empty() ? "" : " ") + htmlEscaped(*part);
    if (!place.empty())
        address.push_back(place);
    if (!contact.phone.empty())
        address.push_back("Phone: " + htmlEscaped(contact.phone));
    if (!contact.email.empty())
        address.push_back("E-mail: " + htmlEscaped(contact.email));
    if (!address.empty()) {
        out.add("<footer>");
        out.add("<address>");
        for (size_t i = 0; i < address.size(); ++i)
            out.add(address[i] + (i + 1 < address.size() ? "<br>" : ""));
        out.add("</address>");
        out.add("</footer>");
    }
    out.add("</body>");
    out.add("</html>");
    return out.take();
}

// The text is complete before writeChosenFile is called, so a failure while building it leaves an
// existing file as it was.
void writeModernPage(const std::filesystem::path& file, const EntryPage& page,
                     const SiteRecord& site) {
    writeChosenFile(file, modernPageText(page, site));
}

} // namespace torvane
