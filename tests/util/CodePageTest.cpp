#include "util/CodePage.h"

#include <gtest/gtest.h>

namespace torvane {
namespace {

TEST(CodePage, EveryByteComesBackFromItsUtf8) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    EXPECT_EQ(windows1252FromUtf8(utf8FromWindows1252(all)), all);
    EXPECT_EQ(utf8FromWindows1252("\x80\x92\xE9"), "\u20AC\u2019\u00E9");
}

TEST(CodePage, ACharacterWindows1252LacksIsNamedAndAStrayByteIsKept) {
    struct Case {
        std::string utf8;
        char32_t codePoint;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"\xC5\x81\xC3\xB3"
              "d\xC5\xBA",
              0x141, "'\xC5\x81' (U+0141) is not a character"},
             {"ok \xF0\x9F\x98\x80", 0x1F600, "'\xF0\x9F\x98\x80' (U+1F600) is not a character"},
             {"\xC2\x80", 0x80, "(U+0080)"}, // a C1 control windows-1252 puts € in place of
         }) {
        SCOPED_TRACE(c.utf8);
        try {
            windows1252FromUtf8(c.utf8);
            ADD_FAILURE() << "taken";
        } catch (const NotInWindows1252& notIn) {
            EXPECT_EQ(notIn.codePoint(), c.codePoint);
            EXPECT_NE(std::string(notIn.what()).find(c.message), std::string::npos) << notIn.what();
        }
    }
    // Bytes that start no UTF-8 sequence (an overlong form, a cut one, latin-1) stay as they are.
    EXPECT_EQ(windows1252FromUtf8("caf\xE9 \xC0\xAF \xE2\x82"), "caf\xE9 \xC0\xAF \xE2\x82");
}

} // namespace
} // namespace torvane
