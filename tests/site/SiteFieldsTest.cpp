#include "site/SiteFields.h"

#include "site/IniFile.h"
#include "site/ProfileStore.h"

#include <gtest/gtest.h>

using namespace torvane;

// The table is the profile's own: each field in the order and letter case a profile writes it,
// reaching the record's member.
TEST(SiteFields, AreTheProfilesKeysInTheirWrittenOrder) {
    SiteRecord record;
    for (const SiteField& field : siteFields())
        field.in(record) = "v" + std::to_string(field.position);
    IniFile ini = IniFile::fromBytes("");
    writeSiteKeys(ini, "S", record);
    const std::vector<std::string> keys = ini.sectionKeys("S");
    ASSERT_EQ(keys.size(), siteFields().size());
    for (const SiteField& field : siteFields()) {
        EXPECT_EQ(keys[field.position], field.written);
        const std::string value = ini.readString("S", field.written, "");
        // The description is written as a memo line, with its blank.
        EXPECT_EQ(value, "v" + std::to_string(field.position) + (field.name == "DESC" ? " " : ""));
    }
    EXPECT_EQ(findSiteField("eMail")->written, "email");
    EXPECT_EQ(findSiteField("key18")->name, "KEY18");
    EXPECT_EQ(findSiteField("url1"), nullptr);
}

TEST(SiteFields, RefuseWhatAProfileLineWouldCutOrBreak) {
    const SiteField& title = *findSiteField("TITLE");
    const SiteField& desc = *findSiteField("DESC");
    EXPECT_EQ(siteFieldProblem(title, std::string(249, 'x')), std::nullopt);
    EXPECT_EQ(siteFieldProblem(title, std::string(250, 'x')), "TITLE takes at most 249 characters");
    EXPECT_EQ(siteFieldProblem(title, "a\nb"), "TITLE cannot hold a line break");
    // The description's saved line ends with a blank that alone may be cut; its line breaks
    // become blanks.
    EXPECT_EQ(siteFieldProblem(desc, std::string(250, 'x')), std::nullopt);
    EXPECT_TRUE(siteFieldProblem(desc, std::string(251, 'x')));
    EXPECT_EQ(siteFieldProblem(desc, "one\r\ntwo"), std::nullopt);
    EXPECT_TRUE(siteFieldProblem(desc, std::string("a\0b", 3)));

    SiteRecord record;
    setSiteAddress(record, "https://www.example.com/");
    EXPECT_EQ(record.url1 + "|" + record.url2, "https://|www.example.com/");
    setSiteAddress(record, "www.example.com/");
    EXPECT_EQ(record.url, "http://www.example.com/");
    EXPECT_EQ(descriptionMemo("line "), "line");
    EXPECT_EQ(descriptionMemo("line"), "line");
}
