#include "ui/common/Text.h"

#include <QStringView>

#include <array>

namespace torvane::ui {

namespace {

// The characters of bytes 0x80 to 0x9F. The five bytes windows-1252 leaves undefined keep the
// control character of their own number, so that they too come back as the byte they were.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

constexpr char kNoByte = '?';

// The byte of a character, or nothing.
std::optional<char> byteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

} // namespace

QString qs(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80]
                                                   : static_cast<char16_t>(byte));
    }
    return text;
}

std::string bytes(const QString& text) {
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A pair of surrogates is one character, which the code page never holds.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        result.push_back(byteOf(unit).value_or(kNoByte));
    }
    return result;
}

bool representable(char32_t character) {
    return byteOf(character).has_value();
}

std::optional<char32_t> firstUnrepresentable(const QString& text) {
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            continue;
        if (!representable(c))
            return c;
    }
    return std::nullopt;
}

} // namespace torvane::ui
