#include "app/TerminalOutput.h"

#include "util/CodePage.h"
#include "util/Printable.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <locale.h>
#include <streambuf>
#include <string>

namespace torvane::app {

namespace {

bool utf8Passage = false;

// windows-1252 text for the terminal, as UTF-8 when `utf8`, control bytes escaped. 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D have no character in windows-1252; as UTF-8 they would be C1 controls (0x9D
// starts an operating system command on some terminals), so they are escaped too.
std::string shown(std::string_view text, std::string_view keep, bool utf8) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool undefined =
            byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (undefined ||
            ((byte < 0x20 || byte == 0x7F) && keep.find(c) == std::string_view::npos)) {
            escaped += "\\x";
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0f];
        } else {
            escaped += c;
        }
    }
    return utf8 ? utf8FromWindows1252(escaped) : escaped;
}

// Passes everything written to it on to another buffer, control bytes escaped (and, on a UTF-8
// terminal, windows-1252 written as UTF-8). It keeps no buffer of its own, so output goes out in
// the order and at the flushes the program gives.
class EscapingBuffer : public std::streambuf {
public:
    EscapingBuffer(std::streambuf* target, bool utf8) : target_(target), utf8_(utf8) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return pass(&byte, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        return pass(bytes, count) ? count : 0;
    }
    int sync() override { return target_->pubsync(); }

private:
    bool pass(const char* bytes, std::streamsize count) {
        const std::string_view text(bytes, static_cast<size_t>(count));
        // In a UTF-8 passage only control bytes are escaped: the others are parts of characters.
        const std::string out = utf8Passage ? printable(text, "\n\t") : shown(text, "\n\t", utf8_);
        return target_->sputn(out.data(), static_cast<std::streamsize>(out.size())) ==
               static_cast<std::streamsize>(out.size());
    }

    std::streambuf* target_;
    bool utf8_;
};

std::streambuf* rawOutput = nullptr;
bool converting = false; // the filter writes windows-1252 as UTF-8

} // namespace

bool terminalIsUtf8() {
    // The locale asked for, without making it the program's: the core's text handling stays in
    // the C locale.
    if (const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        const std::string codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968";
    }
    // A locale that is not installed: its name says what the terminal speaks.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value && !name)
            name = value;
    if (!name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)
        return true;
    const std::string text = name;
    return text.find("UTF-8") != std::string::npos || text.find("utf8") != std::string::npos ||
           text.find("UTF8") != std::string::npos || text.find("utf-8") != std::string::npos;
}

std::streambuf* unfilteredStandardOutput() {
    return rawOutput ? rawOutput : std::cout.rdbuf();
}

void escapeControlBytesOnOutput() {
    rawOutput = std::cout.rdbuf();
    const bool utf8 = terminalIsUtf8();
    converting = utf8;
    // The buffers live as long as the streams, which are flushed at the very end of the program,
    // after every object with a destructor is gone: they are never destroyed.
    std::cout.rdbuf(new EscapingBuffer(std::cout.rdbuf(), utf8));
    std::cerr.rdbuf(new EscapingBuffer(std::cerr.rdbuf(), utf8));
}

std::string forTerminal(std::string_view text, std::string_view keep) {
    return shown(text, keep, converting);
}

std::string shownPath(const std::filesystem::path& path) {
    if (!converting)
        return path.string();
    try {
        return windows1252FromUtf8(path.string());
    } catch (const NotInWindows1252&) {
        return path.string();
    }
}

Utf8Passage::Utf8Passage() : was_(utf8Passage) {
    std::cout.flush();
    std::cerr.flush();
    utf8Passage = true;
}

Utf8Passage::~Utf8Passage() {
    std::cout.flush();
    std::cerr.flush();
    utf8Passage = was_;
}

} // namespace torvane::app
