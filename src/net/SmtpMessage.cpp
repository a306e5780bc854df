/*
 * Turns a mail into the text an SMTP server receives, and reads the settings that say where and
 * how to send it. composeMessage drives the text half: it splits the body into lines first,
 * because the longest one decides the transfer encoding, then writes the headers, then the body in
 * that encoding. The subject and the sender's name are cut, freed of line breaks and only then
 * encoded or quoted, so no escape is ever cut in half. Date and Message-ID come in as arguments;
 * the one state kept between calls is the random generator in makeMessageId.
 */
#include "net/SmtpMessage.h"

#include "util/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <random>

namespace torvane {

namespace {

constexpr size_t kMaxSmtpLine = 998;       // octets per line an SMTP server must take
constexpr size_t kMaxQuotedPrintable = 76; // characters per quoted-printable line
constexpr char kHex[] = "0123456789ABCDEF";

// Cutting by bytes never splits a character, since the mail's charset has one byte per character.
// Shorter text comes back whole.
std::string cut(std::string_view text) {
    return std::string(text.substr(0, kMailFieldLimit));
}

bool isCrOrLf(char c) {
    return c == '\r' || c == '\n';
}

bool needsEncoding(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed, which would make 0xE9 negative and fail the >= 0x80 test.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || byte == 0x7F || (byte < 0x20 && byte != '\t');
    });
}

// RFC 2047 "Q" encoded words, folded onto continuation lines. Only the characters allowed in a
// phrase stay as they are, so the same words serve a display name and a subject.
std::string encodedWords(std::string_view text) {
    const std::string prefix = "=?" + std::string(kMailCharset) + "?Q?";
    // An encoded word may have 75 characters in all. The prefix takes 17 and the closing "?=" 2,
    // which leaves 56 for the text.
    const size_t room = 75 - prefix.size() - 2;
    std::string result;
    std::string word;
    auto flush = [&] {
        // A decoder drops the white space between neighbouring encoded words, so this fold adds no
        // space to the text.
        if (!result.empty())
            result += "\r\n ";
        result += prefix + word + "?=";
        word.clear();
    };
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        std::string piece;
        // isalnum follows the C locale and may accept 8-bit letters; the second test keeps those
        // encoded.
        if (std::isalnum(byte) && byte < 0x80)
            piece = std::string(1, c);
        else if (c == '!' || c == '*' || c == '+' || c == '-' || c == '/')
            piece = std::string(1, c);
        else if (c == ' ')
            piece = "_";
        else
            piece = {'=', kHex[byte >> 4], kHex[byte & 0x0F]};
        // A piece is one character or a whole "=XX", so an escape is never divided between two
        // words.
        if (word.size() + piece.size() > room)
            flush();
        word += piece;
    }
    if (!word.empty() || result.empty())
        flush();
    return result;
}

std::string quotedString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string fromHeader(std::string_view name, std::string_view address) {
    const std::string cleanName = oneLineHeaderText(cut(name));
    const std::string angle = "<" + cleanAddress(cut(address)) + ">";
    // With no name the address stands alone in its angle brackets, without an empty pair of
    // quotes.
    if (cleanName.empty())
        return angle;
    // An encoded word inside quotes would be shown as typed, so a name is either encoded or
    // quoted, never both.
    return (needsEncoding(cleanName) ? encodedWords(cleanName) : quotedString(cleanName)) + " " +
           angle;
}

std::string subjectHeader(std::string_view subject) {
    const std::string clean = oneLineHeaderText(cut(subject));
    return needsEncoding(clean) ? encodedWords(clean) : clean;
}

// The body's lines, with any line break hidden inside a line turned into a real one: SMTP takes
// no bare CR or LF.
std::vector<std::string> bodyLines(const std::vector<std::string>& body) {
    std::vector<std::string> lines;
    for (const std::string& line : body) {
        size_t start = 0;
        while (true) {
            const size_t end = line.find_first_of("\r\n", start);
            // At the last piece `end` is npos and substr stops at the end of the string. An empty
            // line therefore still yields one empty entry, and "a\n" yields "a" and "".
            lines.push_back(line.substr(start, end - start));
            if (end == std::string::npos)
                break;
            // CR LF counts as one break, a lone CR or LF as one each: "a\r\nb\rc" becomes three
            // lines.
            start = end + (line.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
    }
    return lines;
}

void appendQuotedPrintable(std::string& out, std::string_view line) {
    size_t width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        std::string piece;
        // "=" starts an escape, so it goes out as "=3D". A space or tab ending the line is encoded
        // too, because white space there may be lost on the way.
        if ((byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last))
            piece = std::string(1, line[i]);
        else
            piece = {'=', kHex[byte >> 4], kHex[byte & 0x0F]};
        // Leave room for the "=" of a soft line break.
        if (width + piece.size() > kMaxQuotedPrintable - 1) {
            out += "=\r\n";
            width = 0;
        }
        out += piece;
        width += piece.size();
    }
    out += "\r\n";
}

} // namespace

std::optional<SmtpSecurity> parseSmtpSecurity(std::string_view setting) {
    if (setting.empty() || equalsNoCase(setting, "none"))
        return SmtpSecurity::None;
    if (equalsNoCase(setting, "starttls"))
        return SmtpSecurity::StartTls;
    if (equalsNoCase(setting, "tls"))
        return SmtpSecurity::Tls;
    return std::nullopt;
}

int defaultSmtpPort(SmtpSecurity security) {
    switch (security) {
    case SmtpSecurity::StartTls:
        return 587;
    case SmtpSecurity::Tls:
        return 465;
    case SmtpSecurity::None:
        break;
    }
    return 25;
}

std::optional<SmtpEndpoint> parseSmtpServer(std::string_view setting, int defaultPort) {
    const auto first = setting.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    // The search from the back always finds something, as the check above proved that one
    // character is not white space.
    setting = setting.substr(first, setting.find_last_not_of(" \t\r\n") - first + 1);

    SmtpEndpoint endpoint;
    endpoint.port = defaultPort;
    std::string_view portText;
    if (setting.front() == '[') {
        const size_t close = setting.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // The brackets stay part of the host: "[::1]:587" gives "[::1]" and port 587.
        endpoint.host = std::string(setting.substr(0, close + 1));
        const std::string_view rest = setting.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            portText = rest.substr(1);
            if (portText.empty())
                return std::nullopt;
        }
    } else if (std::count(setting.begin(), setting.end(), ':') > 1) {
        endpoint.host = "[" + std::string(setting) + "]"; // a bare IPv6 address
    } else if (const size_t colon = setting.find(':'); colon != std::string_view::npos) {
        endpoint.host = std::string(setting.substr(0, colon));
        portText = setting.substr(colon + 1);
        if (portText.empty())
            return std::nullopt;
    } else {
        endpoint.host = std::string(setting);
    }
    if (endpoint.host.empty() || endpoint.host == "[]")
        return std::nullopt;
    if (!portText.empty()) {
        // Five digits at most keep stoi from overflowing; 99999 still gets through here and fails
        // the range check below. Signs and spaces are refused.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                                [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        endpoint.port = std::stoi(std::string(portText));
        if (endpoint.port < 1 || endpoint.port > 65535)
            return std::nullopt;
    }
    return endpoint;
}

std::string oneLineHeaderText(std::string_view text) {
    std::string clean;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isCrOrLf(text[i])) {
            clean += text[i];
            continue;
        }
        // Stops on the last character of the run, and the loop's own step then passes it:
        // "a\r\n\nb" becomes "a b".
        while (i + 1 < text.size() && isCrOrLf(text[i + 1]))
            ++i;
        clean += ' ';
    }
    return clean;
}

std::string cleanAddress(std::string_view address) {
    std::string clean;
    std::copy_if(address.begin(), address.end(), std::back_inserter(clean),
                 [](char c) { return !isCrOrLf(c); });
    return clean;
}

std::string composeMessage(const MailMessage& message, std::chrono::system_clock::time_point date,
                           std::string_view messageId) {
    const std::vector<std::string> lines = bodyLines(message.body);
    // Measured after the split, so breaks hidden in a body string don't count towards its length.
    // A line of 998 bytes still goes as 8bit; a single one of 999 switches the whole body to
    // quoted-printable.
    const bool longLines = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.size() > kMaxSmtpLine;
    });

    std::string out;
    out += "Date: " + rfc5322Date(date) + "\r\n";
    out += "From: " + fromHeader(message.fromName, message.fromAddress) + "\r\n";
    out += "To: " + cleanAddress(message.to) + "\r\n";
    out += "Subject: " + subjectHeader(message.subject) + "\r\n";
    out += "Message-ID: " + std::string(messageId) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=" + std::string(kMailCharset) + "\r\n";
    out += std::string("Content-Transfer-Encoding: ") + (longLines ? "quoted-printable" : "8bit") +
           "\r\n";
    // The empty line ends the headers; all that follows is body.
    out += "\r\n";
    for (const std::string& line : lines) {
        if (longLines)
            appendQuotedPrintable(out, line);
        else
            out += line + "\r\n";
    }
    return out;
}

std::string makeMessageId(std::string_view fromAddress, std::chrono::system_clock::time_point now) {
    std::string domain;
    // Takes the text after the last "@" and keeps letters, digits, dots and hyphens, so a closing
    // ">" or a space cannot break the ID.
    if (const size_t at = fromAddress.rfind('@'); at != std::string_view::npos) {
        for (const char c : fromAddress.substr(at + 1)) {
            const auto byte = static_cast<unsigned char>(c);
            if ((std::isalnum(byte) && byte < 0x80) || c == '.' || c == '-')
                domain += c;
        }
    }
    if (domain.empty() || domain.front() == '.' || domain.back() == '.')
        domain = "torvane.invalid";

    // Static, so it is seeded once and each later call draws the next number.
    static std::mt19937_64 random{std::random_device{}()};
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    char unique[64];
    std::snprintf(unique, sizeof unique, "%llx.%016llx", static_cast<unsigned long long>(micros),
                  static_cast<unsigned long long>(random()));
    return "<" + std::string(unique) + "@" + domain + ">";
}

std::string rfc5322Date(std::chrono::system_clock::time_point when) {
    // Fixed English names, as the mail date format demands; strftime would follow the locale.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    const long offset = tm.tm_gmtoff / 60;
    // The sign is printed separately, so hours and minutes are taken from the absolute value:
    // -12600 seconds is -210 minutes and prints as "-0330".
    const long absolute = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, offset < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return text;
}

} // namespace torvane
