#include "indexnow/SitemapReader.h"

#include <expat.h>
#include <zlib.h>

#include <array>
#include <cstring>

namespace torvane {

namespace {

// Expat joins an element's namespace and local name with this; no namespace name holds it.
constexpr char kNamespaceSeparator = ' ';

struct ElementName {
    std::string_view space;
    std::string_view local;
};

ElementName split(const XML_Char* name) {
    const std::string_view full(name);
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
    if (std::strncmp(element, space.c_str(), space.size()) != 0 ||
        element[space.size()] != kNamespaceSeparator)
        return nullptr;
    return element + space.size() + 1;
}

std::string trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

struct SitemapReader::Impl {
    explicit Impl(std::string sitemapName) : name(std::move(sitemapName)) {
        parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
        if (!parser)
            throw std::bad_alloc();
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Impl::onStart, &Impl::onEnd);
        // A sitemap has no use for a document type: refusing any keeps every entity
        // declaration, internal or external, and so every expansion, out of reach.
        XML_SetStartDoctypeDeclHandler(parser, &Impl::onDoctype);
        XML_SetEntityDeclHandler(parser, &Impl::onEntityDeclaration);
#ifdef XML_DTD
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
#endif
    }

    ~Impl() {
        XML_ParserFree(parser);
        if (inflating)
            inflateEnd(&zip);
    }

    // Routes a piece to the decompressor or straight to the parser, once the first two bytes
    // have said which.
    void take(std::string_view piece) {
        if (formatKnown) {
            route(piece);
            return;
        }
        head.append(piece);
        if (head.size() >= 2)
            startFormat();
    }

    // gzip starts with the bytes 1F 8B; XML cannot.
    void startFormat() {
        formatKnown = true;
        compressed = head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
                     static_cast<unsigned char>(head[1]) == 0x8b;
        if (compressed) {
            if (inflateInit2(&zip, 16 + MAX_WBITS) != Z_OK) {
                fail("cannot start the gzip reader");
                return;
            }
            inflating = true;
        }
        const std::string first = std::move(head);
        head.clear();
        route(first);
    }

    void route(std::string_view piece) {
        if (compressed)
            inflatePiece(piece);
        else
            parse(piece);
    }

    void inflatePiece(std::string_view piece) {
        if (!inflating)
            return;
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        zip.avail_in = static_cast<uInt>(piece.size());
        std::array<char, 65536> out;
        while (!stopped && zip.avail_in > 0) {
            zip.next_out = reinterpret_cast<Bytef*>(out.data());
            zip.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&zip, Z_NO_FLUSH);
            const size_t produced = out.size() - zip.avail_out;
            if (produced > 0)
                parse(std::string_view(out.data(), produced));
            if (status == Z_STREAM_END) {
                // Several gzip members one after another make one document.
                streamEnded = true;
                if (zip.avail_in > 0) {
                    inflateReset(&zip);
                    streamEnded = false;
                }
            } else if (status == Z_BUF_ERROR && produced == 0) {
                break;
            } else if (status != Z_OK) {
                fail(std::string("its gzip data is damaged (") + (zip.msg ? zip.msg : "") + ")");
            }
        }
    }

    void parse(std::string_view xml) {
        if (stopped)
            return;
        const size_t room = SitemapReader::kMaxBytes - xmlBytes;
        const bool overLimit = xml.size() > room;
        if (overLimit)
            xml = xml.substr(0, room);
        xmlBytes += xml.size();
        if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_FALSE) ==
                XML_STATUS_ERROR &&
            !stopped)
            failWithParserError();
        if (overLimit && !stopped)
            cut("is larger than 50 MB uncompressed: only its first 50 MB were read");
    }

    void end() {
        if (!formatKnown)
            startFormat();
        if (stopped)
            return;
        if (compressed && !streamEnded) {
            fail("its gzip data ends too early");
            return;
        }
        if (XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_ERROR && !stopped)
            failWithParserError();
    }

    void failWithParserError() {
        fail("line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
             XML_ErrorString(XML_GetErrorCode(parser)));
    }

    void fail(const std::string& why) {
        if (!error.empty())
            return;
        error = name + ": " + why;
        stop();
    }

    void cut(const std::string& why) {
        sitemap.warnings.push_back("Sitemap " + name + " " + why);
        stop();
    }

    void stop() {
        if (!stopped) {
            stopped = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }

    static void XMLCALL onStart(void* self, const XML_Char* element, const XML_Char**) {
        auto& impl = *static_cast<Impl*>(self);
        ++impl.depth;
        if (impl.depth == 1) {
            const ElementName name = split(element);
            if (name.local == "urlset") {
                impl.sitemap.kind = Sitemap::UrlSet;
            } else if (name.local == "sitemapindex") {
                impl.sitemap.kind = Sitemap::Index;
            } else {
                impl.fail("it is not a sitemap: its root element is <" + std::string(name.local) +
                          ">, not <urlset> or <sitemapindex>");
                return;
            }
            impl.rootSpace = name.space;
        } else if (impl.depth == 2) {
            const char* entry = impl.sitemap.kind == Sitemap::UrlSet ? "url" : "sitemap";
            const XML_Char* local = localNameIn(element, impl.rootSpace);
            impl.inEntry = local && std::strcmp(local, entry) == 0;
        } else if (impl.depth == 3 && impl.inEntry) {
            const XML_Char* local = localNameIn(element, impl.rootSpace);
            if (!local || std::strcmp(local, "loc") != 0)
                return;
            if (impl.sitemap.locations.size() == SitemapReader::kMaxLocations) {
                impl.cut("lists more than 50,000 URLs: only its first 50,000 were read");
                return;
            }
            impl.inLocation = true;
            impl.text.clear();
            // Text matters only inside <loc>: elsewhere expat need not report it at all.
            XML_SetCharacterDataHandler(impl.parser, &Impl::onText);
        }
    }

    static void XMLCALL onEnd(void* self, const XML_Char*) {
        auto& impl = *static_cast<Impl*>(self);
        if (impl.depth == 3 && impl.inLocation) {
            impl.inLocation = false;
            XML_SetCharacterDataHandler(impl.parser, nullptr);
            std::string location = trimmed(impl.text);
            if (!location.empty())
                impl.sitemap.locations.push_back(std::move(location));
        } else if (impl.depth == 2) {
            impl.inEntry = false;
        }
        --impl.depth;
    }

    static void XMLCALL onText(void* self, const XML_Char* text, int length) {
        auto& impl = *static_cast<Impl*>(self);
        if (impl.inLocation)
            impl.text.append(text, static_cast<size_t>(length));
    }

    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        static_cast<Impl*>(self)->fail("a document type declaration is not allowed in a sitemap");
    }

    static void XMLCALL onEntityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
        static_cast<Impl*>(self)->fail("entity declarations are not allowed in a sitemap");
    }

    std::string name;
    XML_Parser parser = nullptr;
    bool formatKnown = false;
    bool compressed = false;
    bool inflating = false;
    bool streamEnded = false;
    std::string head;
    z_stream zip{};
    size_t xmlBytes = 0;
    bool stopped = false;
    std::string error;

    int depth = 0;
    std::string rootSpace;
    bool inEntry = false;
    bool inLocation = false;
    std::string text;
    Sitemap sitemap;
};

SitemapReader::SitemapReader(std::string name) : impl_(std::make_unique<Impl>(std::move(name))) {}

SitemapReader::~SitemapReader() = default;

bool SitemapReader::feed(std::string_view piece) {
    if (!impl_->stopped)
        impl_->take(piece);
    return !impl_->stopped;
}

Sitemap SitemapReader::finish() {
    impl_->end();
    if (!impl_->error.empty())
        throw SitemapError(impl_->error);
    return std::move(impl_->sitemap);
}

} // namespace torvane
