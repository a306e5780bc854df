/*
 * Shows the report dialog over a scripted host, presses its buttons with real mouse clicks and
 * checks what the window displays, what the host was told and what a test SMTP server received.
 * The tests get their dialog from one helper, which replaces the shared host first, so recorded
 * messages and errors belong to the current test. Tests that press Send start the server before
 * the dialog, because its address goes in with the settings. Tests that leave Send alone pass a
 * plain host name instead.
 */
#include "ui/reports/EmailReportDialog.h"
#include "reports/EmailReport.h"
#include "support/ScriptedHost.h"
#include "support/SmtpTestServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

using torvane::AppSettings;
using torvane::EmailReportInputs;
using torvane::EmailReportKind;
using torvane::test::ScriptedHost;
using torvane::test::SmtpTestServer;
using torvane::ui::Temailreport;

namespace {

AppSettings settingsFor(const std::string& server) {
    AppSettings settings;
    settings.goldName = "Acme";
    settings.goldUrl = "https://acme.example/";
    settings.smtpServer = server;
    settings.emailAddr = "reports@acme.example";
    settings.emailFrom = "Acme Reports";
    settings.emailSubject = "Your submission";
    return settings;
}

// Holds the values that the body checks look for again. The full address is derived from its
// parts, so updateUrl() has to follow the assignment to url2.
EmailReportInputs sampleInputs() {
    EmailReportInputs inputs;
    inputs.customMessage = {"Dear owner,"};
    inputs.date = "12/16/2026";
    inputs.time = "10:19:12 AM";
    inputs.run.startTime = "9:00:00 AM";
    inputs.run.completionTime = "9:05:00 AM";
    inputs.run.successList = {"AltaVista"};
    inputs.site.url2 = "www.acme.example/";
    inputs.site.updateUrl();
    // The space after \xE9 also ends the hex escape; a hex digit in its place, such as the A of
    // Acme, would be read as part of the same character.
    inputs.site.title = "Caf\xE9 Acme"; // 8-bit text goes through the window unchanged
    inputs.rank.site = "www.acme.example";
    return inputs;
}

// QString::split keeps empty parts, so blank lines hold their place and an index here matches the
// same index in the composed report. The strings come out as UTF-8, which is why accented lines
// are turned back with fromStdString before they are compared.
std::vector<std::string> lines(const QString& text) {
    std::vector<std::string> result;
    for (const QString& line : text.split(QLatin1Char('\n')))
        result.push_back(line.toStdString());
    return result;
}

} // namespace

class EmailReportDialogTest : public QObject {
    Q_OBJECT

private:
    ScriptedHost host_;

    std::unique_ptr<Temailreport> open(const std::string& server,
                                       EmailReportKind kind = EmailReportKind::Submission) {
        // Starts from an empty record: QtTest runs the tests on one object, so errors and messages
        // of an earlier test would otherwise still be counted.
        host_ = ScriptedHost();
        host_.onProcessEvents = [] { QCoreApplication::processEvents(); };
        auto dialog =
            std::make_unique<Temailreport>(host_, settingsFor(server), kind, sampleInputs());
        dialog->show();
        return dialog;
    }

private slots:
    void composesTheReportWhenShown() {
        const auto dialog = open("mail.example.com");

        QCOMPARE(dialog->windowTitle(), QStringLiteral("Torvane E-Mail Report"));
        for (const char* name :
             {"mailto", "subject", "body", "mailprog", "ProgressBar1", "BitBtn1", "BitBtn2"})
            QVERIFY2(dialog->findChild<QWidget*>(name), name);
        QCOMPARE(dialog->sendButton()->text(), QStringLiteral("Send"));
        QCOMPARE(dialog->closeButton()->text(), QStringLiteral("Close"));
        QVERIFY(dialog->sendButton()->isDefault());
        QVERIFY(dialog->mailto()->text().isEmpty());
        QCOMPARE(dialog->subject()->text(), QStringLiteral("Your submission"));
        QCOMPARE(dialog->progressBar()->value(), 0);

        const std::vector<std::string> expected =
            torvane::submissionMailBody({"Dear owner,"}, settingsFor("mail.example.com"),
                                        "12/16/2026", sampleInputs().run, sampleInputs().site);
        // The line count is compared first, so the fixed indexes below cannot run past the end of
        // a shorter body.
        std::vector<std::string> shown = lines(dialog->body()->toPlainText());
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(shown[0], std::string("Dear owner,"));
        QCOMPARE(shown[3], std::string("Acme Site Submission Report"));
        // The sample title holds the single byte E9; the window has to show it as the character é,
        // so this comparison is made in Unicode and not in bytes.
        QCOMPARE(QString::fromStdString(shown[13]),
                 QStringLiteral("Title                : Café Acme"));
    }

    void composesTheRankingReport() {
        const auto dialog = open("mail.example.com", EmailReportKind::Ranking);
        QCOMPARE(lines(dialog->body()->toPlainText())[3],
                 std::string("Acme Website Ranking Report"));
    }

    void sendsTheEditedReportAndCloses() {
        SmtpTestServer server;
        const auto dialog = open(server.address());
        dialog->mailto()->setText(QStringLiteral("owner@acme.example"));
        dialog->subject()->setText(QStringLiteral("Édition"));
        dialog->body()->appendPlainText(QStringLiteral("Edited by hand."));

        // The checks follow directly with no waiting, so the whole SMTP exchange has to be
        // finished and the dialog closed by the time the click returns.
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->mailprog()->text(), QStringLiteral("Connection Closed"));
        QCOMPARE(dialog->progressBar()->value(), 100);
        QVERIFY(host_.errors.empty());
        const auto mails = server.messages();
        QCOMPARE(mails.size(), size_t(1));
        QCOMPARE(mails[0].recipients, std::vector<std::string>{"owner@acme.example"});
        // É is the byte C9 in windows-1252, so the encoded word spells it =C9 and leaves the ASCII
        // letters "dition" as they are.
        QCOMPARE(mails[0].header("Subject"), std::string("=?windows-1252?Q?=C9dition?="));
        const auto body = mails[0].bodyLines();
        QCOMPARE(body.front(), std::string("Dear owner,"));
        // On the wire the body carries é as the one byte E9 again, the byte it had in sampleInputs
        // before the window showed it.
        QCOMPARE(body[13], std::string("Title                : Caf\xE9 Acme"));
        QCOMPARE(body.back(), std::string("Edited by hand."));
    }

    void aRefusedRecipientIsShownAndTheDialogCloses() {
        SmtpTestServer server(SmtpTestServer::Mode::RefuseRecipient);
        const auto dialog = open(server.address());
        dialog->mailto()->setText(QStringLiteral("nobody@acme.example"));

        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->mailprog()->text(), QStringLiteral("Address Rejected"));
        QCOMPARE(host_.errors.size(), size_t(1));
        // The server's 550 reply code has to survive into the error text, so the user sees why the
        // address was turned down.
        QVERIFY(host_.errors[0].find("550") != std::string::npos);
        QVERIFY(server.messages().empty());
    }

    void sendWithoutRecipientShowsTheMessageSendsNothingAndCloses() {
        SmtpTestServer server;
        const auto dialog = open(server.address());

        // open() leaves the recipient box empty, so this click meets the missing address with a
        // working server behind it; an empty mailbox then shows that nothing was sent.
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(host_.messages, std::vector<std::string>{
                                     "You must specify an E-Mail Address to mail this report to."});
        QVERIFY(server.messages().empty());
    }

    void closeEmptiesTheBody() {
        const auto dialog = open("mail.example.com");
        // A new dialog already stands at 0, so the bar is moved to 30 first; otherwise the check
        // after Close would pass without a reset.
        dialog->progressBar()->setValue(30);

        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);

        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->body()->toPlainText().isEmpty());
        QCOMPARE(dialog->progressBar()->value(), 0);
    }
};

QTEST_MAIN(EmailReportDialogTest)
#include "EmailReportDialogTest.moc"
