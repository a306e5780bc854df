/*
 * Turns a sitemap that arrives in pieces of any size into one Sitemap, holding back only the few
 * bytes a decision still needs. Each piece passes through gzip detection and inflating, then the
 * choice between XML and text, then the XML parser or the line splitter. An error and a reached
 * limit both stop all of these stages, but only an error makes the result an exception. Pieces are
 * fed first, and then one of the two finish calls closes the document and takes the result.
 */
#include "indexnow/SitemapReader.h"

#include "indexnow/SitemapXml.h"
#include "util/CodePage.h"

#include <zlib.h>

#include <array>
#include <optional>

namespace torvane {

namespace {

// Bytes of white space read ahead to find what a document starts with; a document of nothing
// but white space this long is taken for an empty text sitemap.
constexpr std::size_t kMaxLeadingSpace = 65536;
// A text sitemap's line longer than this is only kept to show that it was too long.
constexpr std::size_t kMaxLine = 4096;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Past the end it gives 0xFF, so a missing byte is not mistaken for a zero byte or for the 8B of
// gzip. The cast matters where char is signed: 0x8B would otherwise compare as a negative number.
unsigned char byteAt(std::string_view text, std::size_t at) {
    return at < text.size() ? static_cast<unsigned char>(text[at]) : 0xFF;
}

// The encoding of a document that is not UTF-8 as sitemaps must be, by its byte order mark or,
// without one, by where the zero bytes of its first characters fall.
std::optional<std::string> otherEncoding(std::string_view head) {
    if (head.size() < 2)
        return std::nullopt;
    const auto b = [&](std::size_t at) { return byteAt(head, at); };
    // The four-byte marks come first because FF FE 00 00, the little-endian UTF-32 mark, begins
    // with FF FE, the UTF-16 one.
    if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF)
        return "UTF-32 (big-endian)";
    if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0)
        return "UTF-32 (little-endian)";
    if (b(0) == 0xFE && b(1) == 0xFF)
        return "UTF-16 (big-endian)";
    if (b(0) == 0xFF && b(1) == 0xFE)
        return "UTF-16 (little-endian)";
    // Without a mark, "<" shows the encoding by its zeros: 3C 00 00 00 is UTF-32 and 3C 00 3F 00
    // is UTF-16, both little-endian. The size is checked because b(3) != 0 would also hold for a
    // byte that has not come.
    if (head.size() >= 4) {
        if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) != 0)
            return "UTF-32 (big-endian)";
        if (b(0) != 0 && b(1) == 0 && b(2) == 0 && b(3) == 0)
            return "UTF-32 (little-endian)";
    }
    if (b(0) == 0 && b(1) != 0)
        return "UTF-16 (big-endian)";
    if (b(0) != 0 && b(1) == 0)
        return "UTF-16 (little-endian)";
    return std::nullopt;
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

struct SitemapReader::Impl {
    explicit Impl(std::string sitemapName) : name(std::move(sitemapName)) {}

    // zlib's state is released only if inflateInit2 succeeded, which is what inflating records.
    ~Impl() {
        if (inflating)
            inflateEnd(&zip);
    }

    // --- what arrives: gzip or not, known by its first two bytes (1F 8B), which XML and text
    // cannot start with.
    void take(std::string_view piece) {
        fed += piece.size();
        if (compressionKnown) {
            compressed ? inflatePiece(piece) : content(piece);
            return;
        }
        // A first piece of one byte cannot settle the question, so it waits in head for the next
        // piece or for end().
        head.append(piece);
        if (head.size() >= 2)
            startCompression();
    }

    void startCompression() {
        compressionKnown = true;
        compressed = byteAt(head, 0) == 0x1f && byteAt(head, 1) == 0x8b;
        if (compressed) {
            // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of
            // its own format.
            if (inflateInit2(&zip, 16 + MAX_WBITS) != Z_OK) {
                fail("cannot start the gzip reader");
                return;
            }
            inflating = true;
        }
        const std::string first = std::move(head);
        head.clear();
        compressed ? inflatePiece(first) : content(first);
    }

    void inflatePiece(std::string_view piece) {
        if (!inflating || stopped())
            return;
        // Once something other than a gzip member has followed a member, the rest is only counted
        // for the warning in end(), even if it holds another gzip header.
        if (trailing) {
            trailingBytes += piece.size();
            return;
        }
        // Declared outside the if because piece may view it for the rest of the function.
        std::string joined;
        if (!carry.empty()) {
            joined = carry + std::string(piece);
            carry.clear();
            piece = joined;
        }
        std::array<char, 65536> out;
        std::size_t at = 0;
        while (!stopped() && at < piece.size()) {
            if (memberEnded) {
                // Several gzip members one after another make one document; anything else
                // after a member (a newline, zero padding) is something the server added.
                const std::string_view rest = piece.substr(at);
                // A lone 1F at the end of a piece may be the first half of the next member's
                // header. It is kept in carry and put in front of the next piece, so 1F | 8B is
                // recognised like 1F 8B in one piece.
                if (rest.size() == 1 && byteAt(rest, 0) == 0x1f) {
                    carry = std::string(rest);
                    return;
                }
                if (byteAt(rest, 0) == 0x1f && byteAt(rest, 1) == 0x8b) {
                    // The same z_stream serves the next member; at stays put, so the header just
                    // recognised is read by inflate.
                    inflateReset(&zip);
                    memberEnded = false;
                    continue;
                }
                trailing = true;
                trailingBytes += rest.size();
                return;
            }
            zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data() + at));
            zip.avail_in = static_cast<uInt>(piece.size() - at);
            zip.next_out = reinterpret_cast<Bytef*>(out.data());
            zip.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&zip, Z_NO_FLUSH);
            const size_t produced = out.size() - zip.avail_out;
            // avail_in is what inflate left unread: of a 100-byte piece with 30 left, the next
            // round starts at 70.
            at = piece.size() - zip.avail_in;
            if (produced > 0)
                content(std::string_view(out.data(), produced));
            // What the document said before the damage was found comes first, however the
            // bytes were cut into pieces.
            if (stopped())
                return;
            if (status == Z_STREAM_END) {
                memberEnded = true;
            } else if (status == Z_BUF_ERROR && produced == 0) {
                // zlib could make no progress with what it was given; this is not damage, and the
                // next piece may carry on.
                break;
            } else if (status != Z_OK) {
                fail(std::string("its gzip data is damaged (") + (zip.msg ? zip.msg : "") + ")");
            }
        }
    }

    // --- the uncompressed document: XML when its first character (after a byte order mark and
    // white space) is "<", else text.
    void content(std::string_view text) {
        if (stopped())
            return;
        // contentBytes never passes kMaxBytes, so this cannot wrap below zero. With 10 bytes of
        // room, a text of 25 is cut to its first 10 and sets overLimit, while one of exactly 10
        // does not.
        const size_t room = SitemapReader::kMaxBytes - contentBytes;
        const bool overLimit = text.size() > room;
        if (overLimit)
            text = text.substr(0, room);
        contentBytes += text.size();
        if (kind == Kind::Unknown) {
            sniff.append(text);
            decideKind(false);
        } else {
            route(text);
        }
        if (overLimit && !stopped()) {
            sitemap.warnings.push_back("Sitemap " + name +
                                       " is larger than 50 MB uncompressed: only its first 50 MB "
                                       "were read");
            // Set only after the shortened text was routed: lines() checks stopped() and would
            // otherwise drop it.
            limitReached = true;
        }
    }

    void decideKind(bool atEnd) {
        // Four bytes are needed to tell the UTF-32 marks from the UTF-16 ones. At the end of the
        // document the decision is made with whatever there is.
        if (!atEnd && sniff.size() < 4)
            return;
        if (const auto encoding = otherEncoding(sniff)) {
            fail("it is encoded in " + *encoding +
                 ", not UTF-8 as sitemaps must be: save it as UTF-8");
            return;
        }
        const std::size_t start = std::string_view(sniff).starts_with(kUtf8Mark) ? 3 : 0;
        std::size_t first = start;
        while (first < sniff.size() && isSpace(sniff[first]))
            ++first;
        if (first == sniff.size()) {
            // Only white space so far: wait for more, up to kMaxLeadingSpace, so that sniff cannot
            // grow without bound.
            if (!atEnd && sniff.size() < kMaxLeadingSpace)
                return;
            kind = Kind::Text;
        } else if (sniff[first] == '<') {
            if (first > start) {
                // "<?xml" has five characters; with fewer at hand the declaration cannot be ruled
                // out yet.
                if (!atEnd && sniff.size() - first < 5)
                    return;
                if (std::string_view(sniff).substr(first).starts_with("<?xml")) {
                    // For "\n<?xml" the newline is at 0 and first is 1, so it is a blank line. For
                    // two spaces before <?xml, a newline found later, or npos, is not below first,
                    // so it is white space.
                    const bool blankLine = sniff.find('\n', start) < first;
                    fail(std::string("it starts with ") +
                         (blankLine ? "a blank line" : "white space") +
                         " before <?xml, which XML does not allow: the XML declaration must be "
                         "the very first thing in the file. Remove what comes before <?xml (a "
                         "CMS often writes it from an empty line before <?php or after ?> in a "
                         "theme or plugin file)");
                    return;
                }
            }
            kind = Kind::Xml;
            xml.emplace(name, sitemap);
        } else {
            kind = Kind::Text;
        }
        if (kind == Kind::Text)
            sitemap.format = "text sitemap";
        const std::string held = std::move(sniff);
        sniff.clear();
        // The bytes held back are replayed as the start of the document. Text loses the byte order
        // mark, which would otherwise become part of the first address; the XML parser gets
        // everything, mark included.
        route(kind == Kind::Text ? std::string_view(held).substr(start) : std::string_view(held));
    }

    void route(std::string_view text) {
        if (kind == Kind::Xml)
            xml->parse(text);
        else
            lines(text);
    }

    // --- a text sitemap: one address a line, UTF-8; blank lines and the white space around an
    // address do not count.
    void lines(std::string_view text) {
        // An address may be split between pieces: line keeps the unfinished part until a later
        // call finds its newline.
        while (!text.empty() && !stopped()) {
            const std::size_t end = text.find('\n');
            const std::string_view part = text.substr(0, end);
            // Beyond kMaxLine the rest of a line is dropped, yet its newline is still looked for,
            // so line numbers stay right and memory stays bounded.
            if (line.size() < kMaxLine)
                line.append(part.substr(0, kMaxLine - line.size()));
            if (end == std::string_view::npos)
                return;
            ++lineNumber;
            endOfLine();
            text.remove_prefix(end + 1);
        }
    }

    void endOfLine() {
        std::string_view entry = line;
        while (!entry.empty() && isSpace(entry.front()))
            entry.remove_prefix(1);
        while (!entry.empty() && isSpace(entry.back()))
            entry.remove_suffix(1);
        // Blank lines are passed over before the count is checked, so blank lines after a full
        // list raise no warning.
        if (entry.empty()) {
        } else if (!isUtf8(entry)) {
            sitemap.skipped.add("line that is not UTF-8 text", "lines that are not UTF-8 text",
                                "line " + std::to_string(lineNumber) + " of " + name);
        } else if (sitemap.locations.size() == SitemapReader::kMaxLocations) {
            // Reached only by an entry beyond kMaxLocations; a list of exactly that many is read
            // whole without a warning.
            sitemap.warnings.push_back("Sitemap " + name +
                                       " lists more than 50,000 URLs: only its first 50,000 were "
                                       "read");
            limitReached = true;
        } else {
            sitemap.locations.emplace_back(entry);
        }
        line.clear();
    }

    // --- the end
    void end(const std::string* brokeOff) {
        // A document of a single byte never reached the two that take() waits for, so it is passed
        // on here.
        if (!compressionKnown && !head.empty())
            startCompression();
        // No byte followed the carried 1F, so it began no member and counts as trailing.
        if (!carry.empty()) {
            trailing = true;
            trailingBytes += carry.size();
            carry.clear();
        }
        std::string why = brokeOff ? *brokeOff : "";
        // memberEnded is also false inside a second member, so a cut there is noticed too. A
        // reason given by the caller takes precedence.
        if (compressed && !memberEnded && !stopped() && why.empty())
            why = "its gzip data ends too early";
        if (kind == Kind::Unknown && !stopped()) {
            // With no content at all, a broken-off document is an error; without this it would
            // pass for an empty text sitemap.
            if (sniff.empty() && !why.empty()) {
                fail(why);
                return;
            }
            decideKind(true);
        }
        // The parser keeps its own error, which has to be copied here for result() to throw it.
        if (error.empty() && xml && !xml->error().empty())
            error = xml->error();
        if (!error.empty())
            return;
        if (trailingBytes > 0)
            sitemap.warnings.push_back("Sitemap " + name + ": " +
                                       plural(trailingBytes, "byte", "bytes") +
                                       " after the end of its gzip data were ignored");
        // After a limit the warning has already been given, and ending the document would treat a
        // deliberate stop as its real end.
        if (!limitReached)
            endDocument(why);
        // Last: the parser may meet the root element only at the end.
        if (compressed && !sitemap.format.empty())
            sitemap.format += ", gzip";
    }

    void endDocument(const std::string& why) {
        if (kind == Kind::Xml) {
            why.empty() ? xml->end() : xml->cut(why);
            if (!xml->error().empty())
                error = xml->error();
        } else if (kind == Kind::Text) {
            // A last line without a newline still counts when the document is complete.
            if (why.empty() && !line.empty()) {
                ++lineNumber;
                endOfLine();
            } else if (!why.empty()) {
                // Nothing is guessed from a line the cut may have shortened.
                sitemap.cutShort = true;
                sitemap.warnings.push_back(
                    "Sitemap " + name + " is cut short at line " + std::to_string(lineNumber + 1) +
                    " (" + why + "): only what closed before the cut is taken (" +
                    plural(sitemap.locations.size(), "entry", "entries") + ")");
            }
        }
    }

    // True after a failure, a limit or a stop of the XML parser; the stages check it before going
    // on, since content() can change it in the middle of a piece.
    bool stopped() const { return !error.empty() || limitReached || (xml && xml->stopped()); }

    void fail(const std::string& why) {
        // The first error is kept, as later ones may only follow from it.
        if (error.empty())
            error = why;
    }

    Sitemap result() {
        if (!error.empty())
            throw SitemapError(name + ": " + error);
        // The sitemap is moved out, so the result can be taken only once.
        return std::move(sitemap);
    }

    enum class Kind { Unknown, Xml, Text };

    std::string name;
    // Bytes as they arrived, before inflating; contentBytes counts them after.
    std::size_t fed = 0;
    bool compressionKnown = false;
    bool compressed = false;
    bool inflating = false;
    bool memberEnded = false;
    bool trailing = false;
    std::size_t trailingBytes = 0;
    std::string head;
    std::string carry;
    // Zeroed because inflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream zip{};

    std::size_t contentBytes = 0;
    bool limitReached = false;
    Kind kind = Kind::Unknown;
    // The start of the uncompressed document, held until decideKind() has settled on XML or text.
    std::string sniff;
    std::optional<SitemapXml> xml;
    std::string line;
    std::size_t lineNumber = 0;

    std::string error;
    Sitemap sitemap;
};

SitemapReader::SitemapReader(std::string name) : impl_(std::make_unique<Impl>(std::move(name))) {}

SitemapReader::~SitemapReader() = default;

bool SitemapReader::feed(std::string_view piece) {
    if (!impl_->stopped())
        impl_->take(piece);
    // False tells the caller that further pieces would be ignored, so a download can end early.
    return !impl_->stopped();
}

Sitemap SitemapReader::finish() {
    impl_->end(nullptr);
    return impl_->result();
}

Sitemap SitemapReader::finishCutShort(const std::string& why) {
    // The reason reaches endDocument(), which keeps the entries completed before the cut instead
    // of failing the whole sitemap.
    impl_->end(&why);
    return impl_->result();
}

std::size_t SitemapReader::bytesFed() const {
    return impl_->fed;
}

} // namespace torvane
