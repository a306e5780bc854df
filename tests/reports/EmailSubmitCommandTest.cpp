// The automatic mail of a headless run: `torvane submit` with AutoMail on, against a loopback
// HTTP engine and a loopback SMTP server.
#include "reports/EmailReport.h"
#include "settings/SettingsStore.h"
#include "site/ProfileStore.h"
#include "support/ChildProcess.h"
#include "support/HttpTestServer.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace torvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class EmailSubmitCommandTest : public ::testing::Test {
protected:
    // Builds a complete working folder for the child process: a saved profile, one engine whose
    // action points at the loopback HTTP server, and the custom message that opens the mail.
    void SetUp() override {
        std::filesystem::create_directories(base());
        site.url2 = "www.example.com/";
        site.title = "Example";
        site.email = "owner@example.com";
        site.desc = "Examples\r\nof all kinds";
        site.category = "Business => General";
        site.keys[0] = "examples";
        // Every field filled, so the run writes no placeholder into the record it mails.
        site.name = site.company = site.address = site.city = "Someone";
        site.state = site.zip = site.country = site.phone = site.fax = "1";
        // Has to run after url2 is set and before the save, because submit() names the site by
        // this url and the program must find it in the stored profile.
        site.updateUrl();
        ProfileStore(base()).save("Example profile", site);
        dir.write("base/data/Alpha.tvx",
                  "[SITE]\r\nACTION=" + http.url("/ok") +
                      "\r\nMETHOD=POST\r\nURL=http://engine.example/\r\n[Fields]\r\nURL=url\r\n"
                      "[ExtraFields]\r\nextrafields=0\r\n");
        dir.write("base/sites/custmsg.tvx", "Dear owner,\r\nyour report:\r\n");
    }

    std::filesystem::path base() const { return dir / "base"; }

    // Sets neither the sender name nor the product name, so the tests also see the defaults for
    // both. An empty subject is how a test makes the settings incomplete while the automatic mail
    // stays switched on.
    void saveSettings(const std::string& smtpServer, const std::string& subject = "Weekly") {
        AppSettings settings;
        settings.autoMail = true;
        settings.smtpServer = smtpServer;
        settings.emailAddr = "reports@example.net";
        settings.emailSubject = subject;
        SettingsStore(dir / "config/Software/Quillon/Torvane.ini").save(settings);
    }

    // Points XDG_CONFIG_HOME at the temporary folder, so the child reads the settings written by
    // saveSettings and not those of the person running the tests.
    test::CommandResult submit() {
        return test::runTorvane({"submit", "--site", site.url, "--engines", "Alpha"}, base(),
                                {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    }

    // Declared first, so it is destroyed last and the folder outlives the other members.
    test::TempDir dir;
    test::HttpTestServer http;
    SiteRecord site;
};

TEST_F(EmailSubmitCommandTest, MailsTheSubmissionReportToTheSitesAddress) {
    test::SmtpTestServer smtp;
    saveSettings(smtp.address());

    const auto result = submit();

    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto mails = smtp.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].sender, "reports@example.net");
    EXPECT_THAT(mails[0].recipients, ElementsAre("owner@example.com"));
    EXPECT_EQ(mails[0].header("From"), "\"Torvane by Quillon\" <reports@example.net>");
    EXPECT_EQ(mails[0].header("Subject"), "Weekly");

    // The times are the run's own; everything else is the report line for line.
    const auto body = mails[0].bodyLines();
    ASSERT_GT(body.size(), 10u);
    SubmissionRun run;
    // Values begin after a 23-character label. Because the times and the date are copied from the
    // mail, the comparison below proves the layout and the other values, not the clock readings.
    run.startTime = body[7].substr(23);
    run.completionTime = body[8].substr(23);
    run.successList = {"Alpha"};
    // Default settings give the expected heading and closing lines, since saveSettings leaves
    // those fields alone. The record is read back from the profile, as the program does, rather
    // than taken from the fixture.
    EXPECT_EQ(body,
              submissionMailBody({"Dear owner,", "your report:"}, AppSettings{}, body[6].substr(23),
                                 run, ProfileStore(base()).readprofile("Example profile").record));
    EXPECT_EQ(body[4], "Torvane Site Submission Report");
    EXPECT_EQ(body[13], "Web Page             : http://www.example.com/");
}

// The engine itself accepts the submission, so the mail is the sole cause of the failure. The
// error has to name the address and carry the server's 550 reply.
TEST_F(EmailSubmitCommandTest, ARefusedMailStopsTheRunBeforeTheStamp) {
    test::SmtpTestServer smtp(test::SmtpTestServer::Mode::RefuseRecipient);
    saveSettings(smtp.address());

    const auto result = submit();

    EXPECT_NE(result.exitCode, 0);
    EXPECT_THAT(result.err, HasSubstr("owner@example.com"));
    EXPECT_THAT(result.err, HasSubstr("550"));
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Submission Complete.")));
    // The last-run stamp must still be unknown, which shows that the mail goes out before the
    // stamp is written.
    EXPECT_EQ(ProfileStore(base()).readprofile("Example profile").lastRunText,
              ProfileStore::kUnknownLastRun);
}

// Incomplete mail settings count as a skipped mail, not as an error: the exit code is 0 and the
// run reaches its closing message, in contrast to a refused mail.
TEST_F(EmailSubmitCommandTest, WithoutASubjectNothingIsMailedAndTheRunGoesOn) {
    test::SmtpTestServer smtp;
    saveSettings(smtp.address(), "");

    const auto result = submit();

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Submission Complete."));
    EXPECT_TRUE(smtp.messages().empty());
}

} // namespace
} // namespace torvane
