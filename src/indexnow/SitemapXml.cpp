/*
 * Turns the bytes of an XML sitemap or feed, pushed through expat in pieces, into the locations,
 * skip counts and warnings of a Sitemap. The root element decides the format and sets the names
 * and depth by which later elements are recognised; the start, text and end callbacks then gather
 * one location per entry, and the entry's closing tag stores or rejects it. Pieces go to parse(),
 * and the input finishes with end(), or with cut() when it broke off. A stop, whether for an error
 * or a limit, is final: later calls return at once.
 */
#include "indexnow/SitemapXml.h"

#include <expat.h>

#include <cstring>

namespace torvane {

namespace {

// Expat joins an element's namespace and local name with this; no namespace name holds it.
constexpr char kNamespaceSeparator = ' ';

constexpr std::string_view kAtom10 = "http://www.w3.org/2005/Atom";
constexpr std::string_view kAtom03 = "http://purl.org/atom/ns#";
constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// An address is at most 2,048 characters; past this much, the text is only kept to show that it
// was too long, and the rest is not stored.
constexpr std::size_t kMaxLocationText = 4096;

// Both views point into the name passed to split(), so they last only as long as that string does.
struct ElementName {
    std::string_view space;
    std::string_view local;
};

ElementName split(const XML_Char* name) {
    const std::string_view full(name);
    // With no separator the element is in no namespace and space stays empty, as for a plain
    // <rss>.
    const size_t separator = full.rfind(kNamespaceSeparator);
    if (separator == std::string_view::npos)
        return {{}, full};
    return {full.substr(0, separator), full.substr(separator + 1)};
}

// The local name of `element` when it lies in the namespace `space` (empty: in none), else null.
// Sitemaps hold hundreds of thousands of elements: this looks only at the front of the name.
const XML_Char* localNameIn(const XML_Char* element, const std::string& space) {
    if (space.empty())
        return std::strchr(element, kNamespaceSeparator) ? nullptr : element;
    // A matching strncmp proves the element has at least space.size() characters, so reading the
    // one after them stays inside the string. For the 27-character Atom 1.0 namespace, index 27
    // must be the separator and the local name starts at 28.
    if (std::strncmp(element, space.c_str(), space.size()) != 0 ||
        element[space.size()] != kNamespaceSeparator)
        return nullptr;
    return element + space.size() + 1;
}

bool isNamed(const XML_Char* element, const std::string& space, const char* local) {
    const XML_Char* name = localNameIn(element, space);
    return name && std::strcmp(name, local) == 0;
}

// The value of an attribute in no namespace, or null.
const XML_Char* attribute(const XML_Char** attributes, const char* name) {
    // Expat passes names and values alternately and ends the array with null, hence the step of
    // two. A namespaced attribute carries its namespace in front of its name and so does not match
    // a plain one.
    for (; attributes && attributes[0]; attributes += 2)
        if (std::strcmp(attributes[0], name) == 0)
            return attributes[1];
    return nullptr;
}

void trimInPlace(std::string& text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t end = text.size();
    // The end goes first, so text that is all white space is already empty when the front is
    // scanned.
    while (end > 0 && space(text[end - 1]))
        --end;
    text.resize(end);
    std::size_t start = 0;
    while (start < text.size() && space(text[start]))
        ++start;
    if (start > 0)
        text.erase(0, start);
}

std::string trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string entries(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// The parser's errors that mean only that the input ended too early.
bool endsTooEarly(XML_Error code) {
    return code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
           code == XML_ERROR_PARTIAL_CHAR || code == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

} // namespace

// The callbacks expat calls, with the SitemapXml set as user data. They share its depth_ and
// flags: onStart raises depth_ before looking at an element and onEnd lowers it after, so both see
// the same depth for one element.
struct SitemapXml::Handlers {
    static SitemapXml& self(void* data) { return *static_cast<SitemapXml*>(data); }
    static XML_Parser parser(SitemapXml& xml) { return static_cast<XML_Parser>(xml.parser_); }

    static void XMLCALL onStart(void* data, const XML_Char* element, const XML_Char** attributes) {
        SitemapXml& xml = self(data);
        // The root counts as level 1. In a feed, where the limit becomes 32, the 33rd nested
        // element stops the parse.
        if (++xml.depth_ > xml.maxDepth_) {
            xml.fail("line " + std::to_string(XML_GetCurrentLineNumber(parser(xml))) +
                     ": elements are nested more than " + std::to_string(xml.maxDepth_) +
                     " levels deep, deeper than a sitemap needs");
            return;
        }
        if (xml.depth_ == 1) {
            startRoot(xml, element, attributes);
            return;
        }
        // An element inside the location spoils the entry: in <loc>a<b/>c</loc>, <b> sets markup_
        // and endOfEntry() then skips the entry. This test comes before the entry tests so that
        // nothing nested there is taken for an entry or a location.
        if (xml.inLocation_) {
            xml.markup_ = true;
            return;
        }
        if (xml.root_ == Root::Rss && xml.depth_ == 2)
            xml.inChannel_ = isNamed(element, xml.space_, "channel");
        // Depth is compared before the name, which spares a string comparison for elements at
        // other levels. The flags and text are reset here so that nothing carries over from the
        // previous entry.
        if (xml.depth_ == xml.entryDepth_) {
            xml.inEntry_ = (xml.root_ != Root::Rss || xml.inChannel_) &&
                           std::strcmp(element, xml.entryElement_.c_str()) == 0;
            xml.hasLocation_ = xml.markup_ = false;
            // The first location that is not blank wins: hasLocation_ shuts out later ones, while
            // an empty <loc/> leaves it false and lets a following one count.
            xml.text_.clear();
        } else if (xml.inEntry_ && xml.depth_ == xml.entryDepth_ + 1 && !xml.hasLocation_ &&
                   std::strcmp(element, xml.locationElement_.c_str()) == 0) {
            // An Atom link holds its address in href, so it is complete at the start tag and
            // inLocation_ stays false. A link with another rel, such as "self", leaves the entry
            // open for a later alternate link.
            if (xml.root_ == Root::Atom) {
                // The entry's page is its alternate link; a link with no rel is one.
                const XML_Char* rel = attribute(attributes, "rel");
                const XML_Char* href = attribute(attributes, "href");
                if ((!rel || std::strcmp(rel, "alternate") == 0) && href) {
                    xml.text_ = trimmed(std::string_view(href).substr(0, kMaxLocationText));
                    xml.hasLocation_ = !xml.text_.empty();
                }
                return;
            }
            xml.inLocation_ = true;
            xml.text_.clear();
            // Text matters only inside the location: elsewhere expat need not report it at all.
            XML_SetCharacterDataHandler(parser(xml), &Handlers::onText);
        }
    }

    static void startRoot(SitemapXml& xml, const XML_Char* element, const XML_Char** attributes) {
        const ElementName name = split(element);
        Sitemap& out = xml.out_;
        if (name.local == "urlset" || name.local == "sitemapindex") {
            xml.root_ = Root::Sitemap;
            out.kind = name.local == "urlset" ? Sitemap::UrlSet : Sitemap::Index;
            out.format = name.local == "urlset" ? "XML sitemap" : "XML sitemap index";
            xml.entryName_ = name.local == "urlset" ? "url" : "sitemap";
            // A foreign namespace does not stop the parse: entries are matched in the root's own
            // namespace, and endOfEntry() then skips those that have an address, naming it.
            xml.foreignNamespace_ = name.space != kSitemapNamespace;
            xml.skippedOne_ = std::string("<") + xml.entryName_ + "> entry";
            xml.skippedMany_ = std::string("<") + xml.entryName_ + "> entries";
        } else if (name.local == "rss" && name.space.empty()) {
            xml.root_ = Root::Rss;
            const XML_Char* version = attribute(attributes, "version");
            out.format = std::string("RSS ") + (version ? version : "2.0") + " feed";
            // An RSS item lies one level deeper than the entries of the other formats, inside
            // <channel> at level 2.
            xml.entryDepth_ = 3;
            xml.entryName_ = "item";
            xml.locationName_ = "link";
        } else if (name.local == "feed" && (name.space == kAtom10 || name.space == kAtom03)) {
            xml.root_ = Root::Atom;
            out.format = name.space == kAtom10 ? "Atom 1.0 feed" : "Atom 0.3 feed";
            xml.entryName_ = "entry";
            xml.locationName_ = "link";
        } else if (name.local == "RDF" && name.space == kRdf) {
            xml.fail("it is an RSS 1.0 (RDF) feed, which is not a sitemap format: the sitemaps.org "
                     "protocol takes XML sitemaps, RSS 2.0 and Atom feeds and text files");
            return;
        } else {
            xml.fail("it is not a sitemap: its root element is <" + std::string(name.local) +
                     ">, not <urlset>, <sitemapindex>, <rss> or <feed>");
            return;
        }
        // The format is known only here, so a feed's higher limit takes effect from its second
        // level on.
        if (xml.root_ != Root::Sitemap) {
            xml.maxDepth_ = SitemapReader::kMaxFeedDepth;
            xml.skippedOne_ = std::string("<") + xml.entryName_ + "> entry";
            xml.skippedMany_ = std::string("<") + xml.entryName_ + "> entries";
        }
        // A copy is needed, since name.space points into the parser's string, which is valid only
        // during this callback.
        xml.space_ = name.space;
        // Names as the parser hands them over, namespace first: one comparison for each of the
        // hundreds of thousands of elements.
        const std::string prefix = xml.space_.empty() ? "" : xml.space_ + kNamespaceSeparator;
        xml.entryElement_ = prefix + xml.entryName_;
        xml.locationElement_ = prefix + xml.locationName_;
    }

    static void XMLCALL onEnd(void* data, const XML_Char*) {
        SitemapXml& xml = self(data);
        // The depth test picks the location's own end tag: elements nested in it close at a
        // greater depth and must not end it.
        if (xml.inLocation_ && xml.depth_ == xml.entryDepth_ + 1) {
            xml.inLocation_ = false;
            XML_SetCharacterDataHandler(parser(xml), nullptr);
            trimInPlace(xml.text_);
            // Markup counts as a location even without text, so a later one in the same entry is
            // not read.
            xml.hasLocation_ = !xml.text_.empty() || xml.markup_;
        } else if (xml.inEntry_ && xml.depth_ == xml.entryDepth_) {
            xml.inEntry_ = false;
            xml.endOfEntry();
        } else if (xml.depth_ == 2) {
            xml.inChannel_ = false;
        }
        --xml.depth_;
    }

    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
        // Expat may deliver one run of text in several calls, so it is appended. With 4,090 bytes
        // held and 100 arriving, 6 are added.
        SitemapXml& xml = self(data);
        if (xml.inLocation_ && xml.text_.size() < kMaxLocationText)
            xml.text_.append(
                text, std::min(static_cast<size_t>(length), kMaxLocationText - xml.text_.size()));
    }

    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        self(data).fail("a document type declaration is not allowed in a sitemap");
    }

    static void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
        self(data).fail("entity declarations are not allowed in a sitemap");
    }
};

SitemapXml::SitemapXml(const std::string& name, Sitemap& out) : name_(name), out_(out) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
    if (!parser)
        throw std::bad_alloc();
    parser_ = parser;
    // The parser keeps this address for its callbacks, so the object must stay where it is while
    // parsing.
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Handlers::onStart, &Handlers::onEnd);
    // A sitemap has no use for a document type: refusing any keeps every entity declaration,
    // internal or external, and so every expansion, out of reach.
    XML_SetStartDoctypeDeclHandler(parser, &Handlers::onDoctype);
    XML_SetEntityDeclHandler(parser, &Handlers::onEntityDeclaration);
#ifdef XML_DTD
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
#endif
}

SitemapXml::~SitemapXml() {
    XML_ParserFree(static_cast<XML_Parser>(parser_));
}

// A stop from a callback also makes XML_Parse return an error. The second look at stopped_ keeps
// that from being recorded as a failure: at the location limit there is a warning but no error,
// and the entries read so far must stand.
void SitemapXml::parse(std::string_view xml) {
    if (stopped_)
        return;
    const auto parser = static_cast<XML_Parser>(parser_);
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_FALSE) ==
            XML_STATUS_ERROR &&
        !stopped_)
        fail("line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
             XML_ErrorString(XML_GetErrorCode(parser)));
}

void SitemapXml::end() {
    if (stopped_)
        return;
    const auto parser = static_cast<XML_Parser>(parser_);
    // The final empty call makes expat judge whether the document is complete. A callback may
    // still stop the parse here, with its outcome already recorded.
    if (XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK || stopped_)
        return;
    // Once a root was recognised, an early end keeps what was read; before that there is nothing
    // to keep, and any other error means broken XML.
    if (root_ != Root::Unknown && endsTooEarly(XML_GetErrorCode(parser)))
        cut("");
    else
        fail("line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
             XML_ErrorString(XML_GetErrorCode(parser)));
}

// An empty `why` means the input simply ended; otherwise it is quoted in the warning, or becomes
// the error when no root was recognised.
void SitemapXml::cut(const std::string& why) {
    if (stopped_)
        return;
    // The parser may still hold whole tags it has not reported, waiting to see what follows:
    // what closed before the cut counts however the bytes came in pieces.
    const auto parser = static_cast<XML_Parser>(parser_);
    if (XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_ERROR && !stopped_ &&
        !endsTooEarly(XML_GetErrorCode(parser)))
        fail("line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
             XML_ErrorString(XML_GetErrorCode(parser)));
    // The flush above can itself reach the location limit or hit a refused construct; that result
    // stands and no cut is reported.
    if (stopped_)
        return;
    if (root_ == Root::Unknown) {
        fail(why.empty() ? "it ends before its first element" : why);
        return;
    }
    out_.cutShort = true;
    out_.warnings.push_back(
        "Sitemap " + name_ + " is cut short at line " +
        std::to_string(XML_GetCurrentLineNumber(static_cast<XML_Parser>(parser_))) +
        (why.empty() ? "" : " (" + why + ")") + ": only what closed before the cut is taken (" +
        entries(out_.locations.size()) + ")");
    stop();
}

// Runs at the entry's end tag. Only accepted entries count towards the limit: the 50,001st valid
// one finds 50,000 stored, falls through to the last branch and stops the parse.
void SitemapXml::endOfEntry() {
    if (hasLocation_ && !markup_ && !foreignNamespace_ &&
        out_.locations.size() < SitemapReader::kMaxLocations) {
        out_.locations.push_back(std::move(text_));
        // A moved-from string has no specified content, so it is cleared before reuse.
        text_.clear();
        return;
    }
    const std::string location =
        root_ == Root::Atom ? "an alternate <link>" : std::string("<") + locationName_ + ">";
    // The order picks the reason reported: markup comes first because it also sets hasLocation_,
    // and when all three tests fail, the limit is the only cause left.
    if (markup_) {
        out_.skipped.add(skippedOne_ + " whose " + location + " holds markup, not text",
                         skippedMany_ + " whose " + location + " holds markup, not text", where());
    } else if (!hasLocation_) {
        out_.skipped.add(skippedOne_ + " without " + location,
                         skippedMany_ + " without " + location, where());
    } else if (foreignNamespace_) {
        const std::string why =
            std::string(": the root element is not in the sitemap namespace ") + kSitemapNamespace;
        out_.skipped.add("entry" + why, "entries" + why, text_);
    } else {
        out_.warnings.push_back("Sitemap " + name_ +
                                " lists more than 50,000 URLs: only its first 50,000 were read");
        stop();
    }
    text_.clear();
}

// Called while the entry's end tag is handled, so the line is that of the closing tag, not the
// opening one.
std::string SitemapXml::where() const {
    return "line " + std::to_string(XML_GetCurrentLineNumber(static_cast<XML_Parser>(parser_))) +
           " of " + name_;
}

void SitemapXml::fail(const std::string& why) {
    // The first reason is kept; errors that follow from it do not replace it.
    if (error_.empty())
        error_ = why;
    stop();
}

void SitemapXml::stop() {
    if (!stopped_) {
        stopped_ = true;
        // XML_FALSE makes the stop final rather than a pause. Expat may still deliver a callback
        // or two afterwards, such as the end of an empty element.
        XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
    }
}

} // namespace torvane
