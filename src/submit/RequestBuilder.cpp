/*
 * Turns one site and one engine definition into a request. Site values are form-encoded and
 * appended to the body under the names the definition gives them, then a built-in template may
 * replace the address. The work also changes its inputs: placeholders go into the site, and the
 * description line and category index into the run, so later engines see them. An IndexNow engine
 * leaves early, before the site is touched.
 */
#include "submit/RequestBuilder.h"

#include "engines/CategoryIndex.h"
#include "engines/EngineDefinition.h"
#include "indexnow/IndexNowRequest.h"
#include "submit/Templates.h"
#include "util/PercentEncoding.h"

namespace torvane {

namespace {

constexpr const char* kNoneEntered = "None Entered";

void fillIfEmpty(std::string& field, const char* placeholder) {
    if (field.empty())
        field = placeholder;
}

// Appends "name=value&" when the definition names a form field for the key.
void appendField(std::string& body, const EngineDefinition& def, std::string_view key,
                 std::string_view encodedValue) {
    // A key the definition does not name is left out of the body altogether.
    const std::string name = def.fieldName(key);
    if (name.empty())
        return;
    body.append(name).append("=").append(encodedValue).append("&");
}

} // namespace

std::string formEncode(std::string_view value) {
    std::string out;
    // The worst case is three characters for each byte, as "%" and two digits.
    out.reserve(value.size() * 3);
    for (char c : value) {
        // Plain char may be signed; bytes above 127 must become 128 to 255 before they are
        // compared and escaped.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '*' || b == '-' || b == '.' || b == '_') {
            out.push_back(c);
        } else if (b == ' ') {
            out.push_back('+');
        } else {
            appendPercentEscape(out, b);
        }
    }
    return out;
}

SubmissionRequest buildrequest(const std::filesystem::path& baseDir, const std::string& engine,
                               SiteRecord& site, SubmissionRun& run,
                               const IndexNowKeySettings& indexNowKeys) {
    auto def = EngineDefinition::open(baseDir, engine);
    if (!def)
        throw MissingEngineData(engine);
    // Rebuilt before the checks below, so the run's line changes even for an empty address or an
    // IndexNow engine.
    run.descriptionLine = site.descriptionLine();

    if (site.url.empty())
        throw EmptySiteAddress();
    // Has to come before the placeholders and the first keyword are filled in, since this path
    // must leave the site as it is.
    if (isIndexNowMethod(def->method()))
        return indexNowSiteRequest(*def, site.url, indexNowKeys);
    SubmissionRequest request;
    std::string& body = request.body;
    appendField(body, *def, "URL", formEncode(site.url));

    // The order here is the order of the pairs in the body.
    const struct {
        const char* key;
        std::string* field;
        const char* placeholder;
    } contact[] = {
        {"TITLE", &site.title, kNoneEntered},
        {"NAME", &site.name, kNoneEntered},
        {"EMAIL", &site.email, "None@Entered"},
        {"COMPANY", &site.company, kNoneEntered},
        {"ADDRESS", &site.address, kNoneEntered},
        {"CITY", &site.city, kNoneEntered},
        {"STATE", &site.state, "NA"},
        {"ZIP", &site.zip, "00000"},
        {"COUNTRY", &site.country, "NA"},
        {"PHONE", &site.phone, "000-000-0000"},
        {"FAX", &site.fax, "000-000-0000"},
    };
    for (const auto& value : contact) {
        // Filled whether or not this engine has a field for it, so the site ends up the same after
        // any form engine.
        fillIfEmpty(*value.field, value.placeholder);
        appendField(body, *def, value.key, formEncode(*value.field));
    }

    // The description memo itself stays empty; only the run's line gets the placeholder.
    fillIfEmpty(run.descriptionLine, "No Description Entered");
    appendField(body, *def, "DESC", formEncode(run.descriptionLine));

    // Comes before the join and the template values, so both see the address as first keyword.
    if (site.keys[0].empty())
        site.keys[0] = site.url;
    std::string keywords;
    // Empty keywords keep their separators: with only "a" entered, the text is "a" followed by 17
    // times ", ".
    for (size_t i = 0; i < site.keys.size(); ++i) {
        if (i > 0)
            keywords.append(", ");
        keywords.append(site.keys[i]);
    }
    appendField(body, *def, "KEYWORDS", formEncode(keywords));

    // A category outside the table keeps the index found for an earlier engine or site.
    if (auto index = categoryIndex(site.category))
        run.categoryIndex = *index;
    const std::string categoryValue = def->categoryValue(run.categoryIndex);
    // This value comes from the definition, so it goes in without encoding, like the extra fields
    // below.
    appendField(body, *def, "category", categoryValue);

    for (const ExtraField& extra : def->extraFields())
        body.append(extra.name).append("=").append(extra.value).append("&");

    request.address = def->action();
    request.method = def->method();
    request.engineAddress = def->engineAddress();

    // Only the address is replaced; the body and method set above stay. The fields are encoded
    // after the placeholder loop, so an empty title arrives here as "None+Entered".
    if (BuiltInTemplates::has(engine)) {
        TemplateValues values;
        values.address = formEncode(site.url);
        values.title = formEncode(site.title);
        values.description = formEncode(run.descriptionLine);
        for (size_t i = 0; i < 4; ++i) {
            // The "+" is added between values already encoded; encoded along with them it would
            // become "%2B". Only the first four keywords are used, and empty ones still get their
            // "+".
            if (i > 0)
                values.keywords.push_back('+');
            values.keywords.append(formEncode(site.keys[i]));
        }
        values.name = formEncode(site.name);
        values.email = formEncode(site.email);
        values.company = formEncode(site.company);
        values.city = formEncode(site.city);
        values.state = formEncode(site.state);
        values.country = formEncode(site.country);
        values.phone = formEncode(site.phone);
        values.fax = formEncode(site.fax);
        values.categoryValue = categoryValue;
        // The dereference relies on address() giving a value for each engine that has() accepts.
        request.address = *BuiltInTemplates::address(baseDir, engine, values);
    }
    return request;
}

} // namespace torvane
