/*
 * Checks the wording and the delivery of the e-mail reports: first the submission and ranking
 * bodies as exact lists of lines, then the settings checks, then SMTP exchanges with a test
 * server. The sample builders supply fixed values, so one expected body serves submissionMailBody,
 * loaddata and the mail that sendmail delivers. The sending tests compare up to three witnesses:
 * the server holds what arrived, the host holds the messages shown, and the sink holds the
 * progress reported. sendReport answers a failure with an outcome, while sendmail returns one for
 * a skipped or abandoned mail and throws when delivery fails.
 */
#include "reports/EmailReport.h"
#include "reports/EmailSend.h"
#include "reports/EmailStatusRecorder.h"
#include "support/ScriptedHost.h"
#include "support/SmtpTestServer.h"
#include "support/TestCertificates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace torvane {
namespace {

using test::RecordingSink;
using test::ScriptedHost;
using test::SmtpTestServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Both rules are 65 characters wide. The tests compare whole lines, so a rule of any other length
// in a report fails them.
const std::string kDouble(65, '=');
const std::string kSingle(65, '-');

// Fills the fields that the settings checks look at, so a test can break one rule by clearing one
// field. The default server name serves tests that connect nowhere; tests that send pass the
// address of their own test server.
AppSettings reportSettings(const std::string& server = "mail.example.com") {
    AppSettings settings;
    // The name shows up twice in a body, in the heading and in the closing "Site Submissions by"
    // line, and the URL is the last line.
    settings.goldName = "Acme";
    settings.goldUrl = "https://acme.example/";
    settings.smtpServer = server;
    settings.emailAddr = "reports@acme.example";
    settings.emailFrom = "Acme Reports";
    settings.emailSubject = "Your submission";
    return settings;
}

// Two successes and one failure, which the report must add up to an engine total of 3. The times
// are ready-made text that goes into the body unchanged.
SubmissionRun sampleRun() {
    SubmissionRun run;
    run.startTime = "9:00:00 AM";
    run.completionTime = "9:05:00 AM";
    run.successList = {"AltaVista", "Excite"};
    // The reason is part of the entry itself, and the report prints the whole string as one line.
    run.failureList = {"Skipped: Lycos"};
    return run;
}

SiteRecord sampleSite() {
    SiteRecord site;
    site.url2 = "www.acme.example/";
    site.updateUrl();
    site.title = "Acme Widgets";
    site.category = "Business => General";
    // The line break is there on purpose. The report has to keep the description on one line, so
    // the break becomes a space and another space follows the last part: "Best widgets in town ".
    site.desc = "Best widgets\r\nin town";
    // Only the first two key slots are filled. The empty ones still add their separators to the
    // keywords line: 17 spaces in all, one between the two words and 16 after them.
    site.keys[0] = "widgets";
    site.keys[1] = "gadgets";
    site.email = "owner@acme.example";
    return site;
}

// The full body for sampleRun and sampleSite under a two-line custom message. Labels are padded so
// that each value starts at column 23, counted from 0. With two custom lines and two empty ones in
// front, the heading sits at index 4, which other tests rely on.
const std::vector<std::string> kSubmissionBody = {
    "Hello,",
    "See below.",
    "",
    "",
    "Acme Site Submission Report",
    kDouble,
    "Date                 : 12/16/2026",
    "Submission Started   : 9:00:00 AM",
    "Submission Completed : 9:05:00 AM",
    "Engine Total         : 3",
    "Success Count        : 2",
    "Faliure Count        : 1",
    kDouble,
    "Web Page             : http://www.acme.example/",
    "Title                : Acme Widgets",
    "Category             : Business => General",
    "Description          : Best widgets in town ",
    "Keywords             : widgets gadgets" + std::string(16, ' '),
    kDouble,
    "",
    "",
    kSingle,
    "2 Successful Submissions...",
    kSingle,
    "",
    "AltaVista",
    "Excite",
    "",
    kSingle,
    "*Many directories and engines take weeks to add your submission.",
    "*Many directories have limited capacity and may be full.",
    kDouble,
    "",
    "",
    kSingle,
    "1 Unsuccessful Submissions...",
    kSingle,
    "",
    "Skipped: Lycos",
    "",
    kSingle,
    "Submission failures can be the result of many variables,",
    "inclduding a down site, heavy traffic, poor connections,",
    "sites being moved, etc.",
    kDouble,
    "",
    "",
    "",
    "Site Submissions by Acme",
    "https://acme.example/",
};

// Comparing the whole vector also pins the number of lines and the trailing spaces, which a search
// for single phrases would miss.
TEST(EmailReport, SubmissionBodyLineByLine) {
    EXPECT_EQ(submissionMailBody({"Hello,", "See below."}, reportSettings(), "12/16/2026",
                                 sampleRun(), sampleSite()),
              kSubmissionBody);
}

TEST(EmailReport, EmptyCustomMessageAndEmptyListsKeepTheirLines) {
    // A fresh run has empty times and lists, so this body shows which lines are fixed and which
    // come from the data.
    SubmissionRun run;
    const auto body = submissionMailBody({}, reportSettings(), "d", run, SiteRecord{});
    // No double rule above the heading: two empty lines take its place.
    ASSERT_GE(body.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(body.begin(), body.begin() + 4),
                ElementsAre("", "", "Acme Site Submission Report", kDouble));
    // Turns a line's text into its index, so the checks below can count from a heading without
    // knowing how many lines come before it.
    const auto at = [&](const std::string& line) {
        return std::find(body.begin(), body.end(), line) - body.begin();
    };
    // Below the heading come a rule and an empty line at offsets 1 and 2. With no engines listed,
    // the empty line that closes the list follows directly at offset 3 and the next rule at 4;
    // with the two successes of sampleRun they would be at 5 and 6.
    EXPECT_EQ(body[at("0 Successful Submissions...") + 3], "");
    EXPECT_EQ(body[at("0 Successful Submissions...") + 4], kSingle);
    EXPECT_EQ(body[at("0 Unsuccessful Submissions...") + 3], "");
    EXPECT_EQ(body[at("0 Unsuccessful Submissions...") + 4], kSingle);
    EXPECT_EQ(body[at("Engine Total         : 0")], "Engine Total         : 0");
    // With no keyword at all the 17 separators remain, so the line ends in spaces rather than
    // right after the colon.
    EXPECT_EQ(body[at("Keywords             : " + std::string(17, ' '))],
              "Keywords             : " + std::string(17, ' '));
}

// Covers the ways an engine can appear: ticked with a position, ticked without one, and not ticked
// but holding a position. The tick alone decides whether a line is printed.
TEST(EmailReport, RankingBodyLineByLine) {
    RankResult rank;
    rank.site = "www.acme.example";
    rank.keywords = "blue+widgets";
    // The depth is free text and is printed as typed, so a value that is no number still gives
    // "Searched in top      : abc Results".
    rank.depth = "abc";
    rank.engine(RankEngineId::InfoSeek).selected = true;
    rank.engine(RankEngineId::InfoSeek).setPosition(26);
    // Yahoo's label always carries an asterisk that points to the note at the end, and its "Not
    // Found" gets one too. HotBot below shows the plain form.
    rank.engine(RankEngineId::Yahoo).selected = true;    // not found
    rank.engine(RankEngineId::AltaVista).setPosition(5); // not ticked: not listed
    rank.engine(RankEngineId::HotBot).selected = true;
    rank.engine(RankEngineId::WebCrawler).selected = true;
    // 999 is the highest position setPosition stores, and it must still be printed as a number.
    rank.engine(RankEngineId::WebCrawler).setPosition(999);

    EXPECT_THAT(
        rankingMailBody({"Hi"}, reportSettings(), "12/16/2026", "10:19:12 AM", rank),
        ElementsAre("Hi", "", "", "Acme Website Ranking Report", kDouble,
                    "Date                 : 12/16/2026", "Time                 : 10:19:12 AM",
                    kDouble, "Website Searched For : www.acme.example",
                    "Using Keywords       : blue+widgets", "Searched in top      : abc Results",
                    kDouble, "Results:", kSingle, "Engine                Position", kSingle,
                    "Infoseek              26", "Yahoo*                Not Found*",
                    "HotBot                Not Found", "Webcrawler            999", "", kSingle,
                    "* Yahoo defaults to Alta Vista for some searches.  For this",
                    "reason, if your entry is not found in Yahoo, the true Yahoo",
                    "search results may be found in the Alta Vista search results.", kDouble, "",
                    "", "", "Site Submissions by Acme", "https://acme.example/"));
}

// Ticks all engines to pin the order of the list and the label of each one, which can differ from
// its identifier, as in "AOL NetFind".
TEST(EmailReport, RankingBodyListsEveryTickedEngineInOrder) {
    RankResult rank;
    for (RankEngine& engine : rank.engines)
        engine.selected = true;
    // Written straight to the field, so the negative number reaches the report without passing
    // through setPosition.
    rank.engine(RankEngineId::Lycos).position = -3; // "0 or less" is not found, never a number
    const auto body = rankingMailBody({}, reportSettings(), "d", "t", rank);
    // Steps over the column heading and the single rule below it to the first engine line.
    const auto first = std::find(body.begin(), body.end(), "Engine                Position") + 2;
    // Nine lines are taken for eight engines: the extra one is the empty line that ends the list,
    // so a ninth engine line would fail here.
    EXPECT_EQ(std::vector<std::string>(first, first + 9),
              (std::vector<std::string>{
                  "Infoseek              Not Found", "Yahoo*                Not Found*",
                  "Alta Vista            Not Found", "AOL NetFind           Not Found",
                  "Lycos                 Not Found", "Excite                Not Found",
                  "HotBot                Not Found", "Webcrawler            Not Found", ""}));

    // No engine ticked: nothing between the second single rule and the empty line.
    const auto none = rankingMailBody({}, reportSettings(), "d", "t", RankResult{});
    const auto heading = std::find(none.begin(), none.end(), "Engine                Position");
    // Guards the steps below, since moving on from the end iterator would be undefined.
    ASSERT_NE(heading, none.end());
    EXPECT_EQ(*(heading + 1), kSingle);
    EXPECT_EQ(*(heading + 2), "");
    EXPECT_EQ(*(heading + 3), kSingle);
}

// Pins the defaults of a result before any check has run: a depth of 50 kept as text, nothing
// ticked, and position 0, which the reports print as not found.
TEST(EmailReport, RankResultStartsAsTheTabDoes) {
    const RankResult rank;
    EXPECT_EQ(rank.depth, "50");
    // Index 0 has to be Infoseek, because the array order is also the order in which the reports
    // list the engines.
    EXPECT_EQ(rank.engines[0].status, "Check Infoseek");
    EXPECT_EQ(rank.engine(RankEngineId::AolNetFind).status, "Check AOL Net Find");
    EXPECT_EQ(rank.engine(RankEngineId::WebCrawler).status, "Check Web Crawler");
    // The page size differs by engine, so it has to be looked up for each one rather than assumed.
    EXPECT_EQ(rankEngineInfo(RankEngineId::InfoSeek).pageSize, 25);
    EXPECT_EQ(rankEngineInfo(RankEngineId::AltaVista).pageSize, 10);
    for (const RankEngine& engine : rank.engines) {
        EXPECT_FALSE(engine.selected);
        EXPECT_EQ(engine.position, 0);
    }
    RankEngine engine;
    // Positions above 999 are capped: 1234 is stored as 999.
    engine.setPosition(1234);
    EXPECT_EQ(engine.position, 999);
}

// The kind selects only the body. Both drafts take the same subject from the settings, and one set
// of inputs serves both; the ranking part is left at its defaults here.
TEST(EmailReport, LoaddataTakesTheSubjectSettingAndTheKindsBody) {
    EmailReportInputs inputs;
    inputs.customMessage = {"Hello,", "See below."};
    inputs.date = "12/16/2026";
    inputs.time = "10:19:12 AM";
    inputs.run = sampleRun();
    inputs.site = sampleSite();

    const EmailReportDraft submission =
        loaddata(EmailReportKind::Submission, reportSettings(), inputs);
    EXPECT_EQ(submission.subject, "Your submission");
    EXPECT_EQ(submission.body, kSubmissionBody);

    const EmailReportDraft ranking = loaddata(EmailReportKind::Ranking, reportSettings(), inputs);
    EXPECT_EQ(ranking.subject, "Your submission");
    // Index 4 again, as two custom lines and two empty ones come before the heading in both kinds
    // of report.
    EXPECT_EQ(ranking.body[4], "Acme Website Ranking Report");
}

// The fields are cleared from the last check to the first and stay cleared. Each step therefore
// leaves more than one fault, and the changed message proves that the server is checked before the
// name, and the name before the address.
TEST(EmailReport, SettingsChecksInTheirOrder) {
    AppSettings settings = reportSettings();
    settings.emailSubject.clear(); // the dialog does not need a subject
    // No problem is an empty result, so a false value here means that the settings will do.
    EXPECT_FALSE(emailSettingsProblem(settings));
    EXPECT_FALSE(autoMailSettingsFilled(settings)); // the automatic mail does

    settings.emailAddr.clear();
    EXPECT_EQ(emailSettingsProblem(settings), "You must specify a return address on the options "
                                              "tab before you can use EMAIL reports");
    settings.emailFrom.clear();
    EXPECT_EQ(emailSettingsProblem(settings),
              "You must specify a FROM NAME on the options tab before you can use EMAIL reports");
    settings.smtpServer.clear();
    EXPECT_EQ(emailSettingsProblem(settings),
              "You must specify an SMTP server on the options tab before you can use EMAIL "
              "reports");

    ScriptedHost host;
    // Unlike emailSettingsProblem, this one also shows the problem through the host. The count of
    // 1 at the end proves that good settings show nothing more.
    EXPECT_FALSE(checkEmailSettings(host, settings));
    EXPECT_THAT(host.messages, ElementsAre(HasSubstr("SMTP server")));
    EXPECT_TRUE(checkEmailSettings(host, reportSettings()));
    EXPECT_EQ(host.messages.size(), 1u);
}

// Each call lacks just one thing, so either gap must be enough to stop the send before the mailer
// reports any status.
TEST(EmailSend, SendChecksTheServerThenTheRecipientAndSendsNothing) {
    SmtpTestServer server;
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    // The draft is complete, which leaves the server and the recipient as the only possible
    // reasons for a refusal.
    const EmailReportDraft draft{"Subject", {"line"}};

    AppSettings noServer = reportSettings();
    noServer.smtpServer.clear();
    EXPECT_EQ(sendReport(host, mailer, noServer, "to@example.org", draft, sink).outcome,
              SendOutcome::NoServer);
    EXPECT_EQ(sendReport(host, mailer, reportSettings(server.address()), "", draft, sink).outcome,
              SendOutcome::NoRecipient);

    EXPECT_THAT(host.messages,
                ElementsAre("You have not defined an SMTP Server on the Options tab of the main "
                            "form.",
                            "You must specify an E-Mail Address to mail this report to."));
    EXPECT_TRUE(sink.statuses.empty());
    EXPECT_TRUE(server.messages().empty());
}

TEST(EmailSend, SendStartsAtTenAndUsesTheSettingsSender) {
    SmtpTestServer server;
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);

    // The draft's subject differs from the one in the settings, because what the user edited has
    // to win when the mail goes out.
    const SendResult result = sendReport(host, mailer, reportSettings(server.address()),
                                         "to@example.org", {"Edited subject", {"a", "b"}}, sink);

    ASSERT_TRUE(result.sent()) << result.error;
    ASSERT_FALSE(sink.statuses.empty());
    // The first status must already stand at 10, before any step of the exchange adds to it.
    EXPECT_EQ(sink.statuses.front().progress, 10);
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    // The sender given to the server is the bare address; the name from the settings appears only
    // in the From header, in quotes.
    EXPECT_EQ(mails[0].sender, "reports@acme.example");
    EXPECT_EQ(mails[0].header("From"), "\"Acme Reports\" <reports@acme.example>");
    EXPECT_EQ(mails[0].header("Subject"), "Edited subject");
    EXPECT_THAT(mails[0].bodyLines(), ElementsAre("a", "b"));
}

// Runs a server that demands TLS and a login, so a mail can arrive only if the mailer acts on all
// three settings.
TEST(EmailSend, TheSecurityAndLoginSettingsReachTheServer) {
    SmtpTestServer::Options options;
    options.security = SmtpTestServer::Security::Tls;
    options.user = "acme";
    options.password = "pa55word";
    SmtpTestServer server(options);
    ScriptedHost host;
    RecordingSink sink;
    SmtpMailer mailer(host);
    // The test server's certificate comes from a test authority, which the mailer has to be told
    // about before it can verify the connection.
    mailer.setCertificateAuthorities(test::TestCertificates::get().authority().string());
    AppSettings settings = reportSettings(server.address());
    // Upper case on purpose: the setting is matched without regard to case, although the error
    // text below lists the values in lower case.
    settings.smtpSecurity = "TLS";
    settings.smtpUser = "acme";
    settings.smtpPassword = "pa55word";

    const SendResult result =
        sendReport(host, mailer, settings, "to@example.org", {"Subject", {"a"}}, sink);

    ASSERT_TRUE(result.sent()) << result.error;
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].overTls);
    EXPECT_EQ(mails[0].login, "acme");

    // A security text the program does not know (a hand-edited file) says what is wrong.
    settings.smtpSecurity = "ssl";
    // An unknown value has to fail the send rather than fall back to an unprotected connection.
    // The server's message count stays at 1.
    const SendResult refused =
        sendReport(host, mailer, settings, "to@example.org", {"Subject", {"a"}}, sink);
    EXPECT_EQ(refused.outcome, SendOutcome::Failed);
    EXPECT_EQ(refused.error, "The SmtpSecurity setting \"ssl\" is not none, starttls or tls.");
    EXPECT_EQ(sink.texts().back(), "Error Sending Mail");
    EXPECT_EQ(server.messages().size(), 1u);
}

// sendmail takes no recipient, subject or date. The recipient comes from the site record, the
// subject from the settings, and the date in the expected body has to come from the scripted host.
TEST(EmailSend, AutomaticMailGoesToTheSitesAddressWithTheSubmissionReport) {
    SmtpTestServer server;
    ScriptedHost host;
    RecordingSink sink;
    const SubmissionRun run = sampleRun();
    const SiteRecord site = sampleSite();

    EXPECT_EQ(sendmail(host, reportSettings(server.address()), {"Hello,", "See below."}, run, site,
                       &sink),
              AutoMailOutcome::Sent);

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_THAT(mails[0].recipients, ElementsAre("owner@acme.example"));
    EXPECT_EQ(mails[0].header("To"), "owner@acme.example");
    EXPECT_EQ(mails[0].header("Subject"), "Your submission");
    EXPECT_EQ(mails[0].bodyLines(), kSubmissionBody);
    EXPECT_EQ(sink.texts().back(), "Connection Closed");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.errors.empty());
}

// Blanks one required field at a time through a pointer to member, so each of the four must be
// enough on its own to hold the mail back.
TEST(EmailSend, AutomaticMailWithoutSettingsSendsNothingAndSaysNothing) {
    SmtpTestServer server;
    for (std::string AppSettings::*field : {&AppSettings::smtpServer, &AppSettings::emailAddr,
                                            &AppSettings::emailFrom, &AppSettings::emailSubject}) {
        AppSettings settings = reportSettings(server.address());
        settings.*field = "";
        // A new host for each field keeps the check for silence separate for each case.
        ScriptedHost host;
        // Called without a sink, which is optional for the automatic mail.
        EXPECT_EQ(sendmail(host, settings, {}, sampleRun(), sampleSite()),
                  AutoMailOutcome::SettingsMissing);
        EXPECT_TRUE(host.messages.empty());
    }
    EXPECT_TRUE(server.messages().empty());
    EXPECT_EQ(kAutoMailSettingsMissing, "Cannot Auto-Mail - Settings not filled in");
}

// A missing address is reported by message and outcome, not by an exception, so the caller can
// carry on with its run.
TEST(EmailSend, AutomaticMailToASiteWithoutAddressShowsTheMessageAndGoesOn) {
    SmtpTestServer server;
    ScriptedHost host;
    SiteRecord site = sampleSite();
    site.email.clear();

    EXPECT_EQ(sendmail(host, reportSettings(server.address()), {}, sampleRun(), site),
              AutoMailOutcome::NoRecipient);
    EXPECT_THAT(host.messages,
                ElementsAre("You must specify an E-Mail Address to mail this report to."));
    EXPECT_TRUE(server.messages().empty());
}

// Two failures that differ in kind: the server turns down the recipient, or there is no server to
// talk to. Both must throw, and addressRejected tells them apart.
TEST(EmailSend, AFailedAutomaticMailThrowsForTheRunToStop) {
    {
        SmtpTestServer refusing(SmtpTestServer::Mode::RefuseRecipient);
        ScriptedHost host;
        RecordingSink sink;
        try {
            sendmail(host, reportSettings(refusing.address()), {}, sampleRun(), sampleSite(),
                     &sink);
            // Reached only when sendmail returns normally; without it a missing exception would
            // pass unnoticed.
            FAIL() << "no error";
        } catch (const MailSendError& error) {
            EXPECT_TRUE(error.addressRejected());
            EXPECT_THAT(error.what(), HasSubstr("owner@acme.example"));
        }
        EXPECT_EQ(sink.texts().back(), "Address Rejected");
        EXPECT_TRUE(host.errors.empty()); // the run shows it, once
    }
    {
        ScriptedHost host;
        RecordingSink sink;
        // A local port that nothing listens on makes the connection fail without depending on an
        // outside network.
        const std::string closed = "127.0.0.1:" + std::to_string(SmtpTestServer::closedPort());
        try {
            sendmail(host, reportSettings(closed), {}, sampleRun(), sampleSite(), &sink);
            FAIL() << "no error";
        } catch (const MailSendError& error) {
            EXPECT_FALSE(error.addressRejected());
            // Only checks that there is a text, since the wording of a connection error can vary
            // with the system.
            EXPECT_STRNE(error.what(), "");
        }
        EXPECT_EQ(sink.texts().back(), "Error Sending Mail");
    }
}

// The hook changes the run while sendmail is working, so sendmail has to read the flag from the
// caller's own object rather than from a copy made at the start.
TEST(EmailSend, CancellingTheRunAbandonsTheAutomaticMail) {
    SmtpTestServer server;
    ScriptedHost host;
    SubmissionRun run = sampleRun();
    host.onProcessEvents = [&] { run.cancelRequested = true; }; // Cancel pressed during the send

    EXPECT_EQ(sendmail(host, reportSettings(server.address()), {}, run, sampleSite()),
              AutoMailOutcome::Abandoned);
    // One call proves that the send gives up at the first point where it lets events through.
    EXPECT_EQ(host.processEventsCalls, 1);
    EXPECT_TRUE(server.messages().empty());
}

} // namespace
} // namespace torvane
