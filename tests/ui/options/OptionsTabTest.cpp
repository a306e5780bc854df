// The Options tab's live behaviour and the error log viewer.

#include "ui/UiTestSupport.h"

#include "run/SubmissionRun.h"
#include "submit/ErrorLog.h"
#include "ui/options/OptionsPage.h"
#include "ui/submit/LogViewer.h"
#include "ui/submit/SubmitTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

using namespace torvane;
using namespace torvane::test;

// Drives the Options tab through the main window's own widgets, found by object name, and checks
// the results in the settings read back from the page, the captured messages and the files in a
// temporary folder. QtTest runs init() before each test and cleanup() after it, so a test starts
// with a new folder and a new window. The error log is reached through the process's current
// directory, which init() points at that folder and cleanup() puts back. Settings go in through
// setSettings() or the widgets and come out through settings().
class OptionsTabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void proxyBoxesFollowTheCheckAndThePortMustBeANumber();
    void soundPickerFillsItsRow();
    void mailSecurityAndLoginRow();
    void errorLogIsViewedAndCleared();
    void parallelRequestsBoxAndTheEnginesInFlight();
    void aDailyLimitBoxForEachRankEngine();

private:
    // Members are destroyed in reverse order of declaration, so the window goes first, then its
    // folder, and config_ outlives both.
    ConfigHome config_;
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<Window> window_;
    // The current directory belongs to the whole process, so the one found by init() is kept here
    // for cleanup() to restore.
    QString startDir_;
};

void OptionsTabTest::init() {
    // The old window must be gone before the folder it was opened on is replaced; when the pointer
    // is already null this does nothing.
    window_.reset();
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
    // error.log lies in the current directory.
    startDir_ = QDir::currentPath();
    // This comes before the window is built, so the window's log buttons, ErrorLog() in a test and
    // base_->read("error.log") all mean the same file.
    QDir::setCurrent(QString::fromStdString(base_->path().string()));
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
}

void OptionsTabTest::cleanup() {
    // The window is closed down while the current directory is still its own folder. Going back to
    // startDir_ then leaves that folder free for the next init() to delete.
    window_.reset();
    QDir::setCurrent(startDir_);
}

void OptionsTabTest::proxyBoxesFollowTheCheckAndThePortMustBeANumber() {
    // The dot reaches the test wrapper, with its widget lookup and captured messages; the arrow
    // reaches the main window inside it.
    Window& window = *window_;
    auto* check = window.find<QCheckBox>("proxycheck");
    auto* server = window.find<QLineEdit>("proxyserver");
    auto* port = window.find<QLineEdit>("proxyport");
    QVERIFY(!check->isChecked());
    QVERIFY(!server->isEnabled() && !port->isEnabled());
    QCOMPARE(port->text(), QStringLiteral("80"));

    check->click();
    QVERIFY(server->isEnabled() && port->isEnabled());
    port->setText("3128");
    QCOMPARE(window->proxyPortNumber(), 3128);
    // The text is checked at every change, not when the field is left: 3128 gave no message, while
    // the empty text and 31x give one each, in that order.
    port->setText("");
    port->setText("31x");
    QCOMPARE(window.messages, (QStringList{"'' is not a valid integer value.",
                                           "'31x' is not a valid integer value."}));
    // The last port that parsed stays in force. After 3128 both later texts fail, so the number is
    // still 3128, while settings() carries the raw text 31x.
    QCOMPARE(window->proxyPortNumber(), 3128);
    QCOMPARE(window->settings().proxyPort, std::string("31x"));

    // Clearing the box only disables the fields; their texts stay.
    server->setText("127.0.0.1");
    check->click();
    QVERIFY(!server->isEnabled());
    QCOMPARE(window->settings().proxyServer, std::string("127.0.0.1"));
}

void OptionsTabTest::soundPickerFillsItsRow() {
    Window& window = *window_;
    std::vector<FileChoice> asked;
    // The sink below captures this by reference, so changing it later changes what the next file
    // dialog returns; an empty optional stands for Cancel.
    std::optional<std::string> answer = "/sounds/done.WAV";
    window->host().setFileSink([&](const FileChoice& choice, bool save) {
        asked.push_back(choice);
        // QVERIFY cannot be used here, because it leaves with a plain return and this lambda has
        // to return a value.
        Q_ASSERT(!save);
        return answer;
    });
    window.find<QToolButton>("completewavbtn")->click();
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].title, std::string("Select a WAV Sound"));
    QCOMPARE(asked[0].filter, std::string("WAV files|*.WAV"));
    QCOMPARE(asked[0].defaultExtension, std::string("WAV"));
    QCOMPARE(window->settings().completeWav, std::string("/sounds/done.WAV"));
    // The button fills only the field of its own row, so the other sound stays empty.
    QCOMPARE(window->settings().submissionWav, std::string());

    // A cancelled dialog must leave the earlier path in place instead of blanking it.
    answer.reset();
    window.find<QToolButton>("completewavbtn")->click();
    QCOMPARE(window->settings().completeWav, std::string("/sounds/done.WAV"));
}

void OptionsTabTest::mailSecurityAndLoginRow() {
    Window& window = *window_;
    auto* security = window.find<QComboBox>("smtpsecurity");
    auto* user = window.find<QLineEdit>("smtpuser");
    auto* password = window.find<QLineEdit>("smtppassword");
    QCOMPARE(window->settings().smtpSecurity, std::string("none"));
    // The password box never shows what it holds.
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    // Starting from the page's current settings means that setSettings() below changes the three
    // mail fields and nothing else.
    AppSettings stored = window->settings();
    stored.smtpSecurity = "StartTLS";
    stored.smtpUser = "me@acme.test";
    stored.smtpPassword = "pa55";
    window->optionsPage()->setSettings(stored);
    // The stored text is matched without regard to case: StartTLS selects the entry STARTTLS, and
    // reading the page back gives starttls in small letters.
    QCOMPARE(security->currentText(), QStringLiteral("STARTTLS"));
    QCOMPARE(user->text(), QStringLiteral("me@acme.test"));
    QCOMPARE(window->settings().smtpSecurity, std::string("starttls"));
    QCOMPARE(window->settings().smtpPassword, std::string("pa55"));

    // findText() matches the whole text by default, so TLS does not stop at STARTTLS.
    security->setCurrentIndex(security->findText("TLS"));
    QCOMPARE(window->settings().smtpSecurity, std::string("tls"));

    // A text the list does not know is kept for the close to write back unchanged.
    stored.smtpSecurity = "ssl";
    window->optionsPage()->setSettings(stored);
    QCOMPARE(window->settings().smtpSecurity, std::string("ssl"));
}

void OptionsTabTest::errorLogIsViewedAndCleared() {
    Window& window = *window_;
    ui::OptionsPage* options = window->optionsPage();
    // With no error.log in the folder the button only gives a message, and no viewer is created.
    window.find<QPushButton>("BitBtn4")->click();
    QCOMPARE(window.messages, QStringList{"There is no error log to view"});
    QVERIFY(!options->lastLogView());

    // Clearing writes a file holding just the heading line, so from here on there is a log to view
    // even though nothing has been logged.
    window.find<QPushButton>("BitBtn8")->click();
    QCOMPARE(window.messages.last(), QStringLiteral("Error Log Cleared"));
    QCOMPARE(base_->read("error.log"), std::string("Torvane Error Log...\r\n"));

    // One skip adds two lines, the separator and the entry, which with the heading makes the three
    // lines expected in the viewer.
    ErrorLog().appendSkip("Excite");
    window.find<QPushButton>("BitBtn4")->click();
    ui::Tlogview* viewer = options->lastLogView();
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Torvane Error Log"));
    QCOMPARE(viewer->lines(), (QStringList{"Torvane Error Log...",
                                           QString::fromLatin1(ErrorLog::separator.data(),
                                                               ErrorLog::separator.size()),
                                           "User Skipped Engine: Excite"}));

    // Clearing from the viewer empties its list and the file; Close only hides it.
    viewer->findChild<QPushButton*>("BitBtn8")->click();
    // The list ends up empty while the file keeps its heading, so the two are checked separately.
    QVERIFY(viewer->lines().isEmpty());
    QCOMPARE(base_->read("error.log"), std::string("Torvane Error Log...\r\n"));
    viewer->findChild<QPushButton*>("BitBtn1")->click();
    QVERIFY(!viewer->isVisible());
    QCOMPARE(options->lastLogView(), viewer);
}

void OptionsTabTest::parallelRequestsBoxAndTheEnginesInFlight() {
    Window& window = *window_;
    auto* box = window.find<QSpinBox>("parallelrequests");
    QCOMPARE(box->value(), 1);
    QCOMPARE(window->settings().parallelRequests, std::string("1"));
    box->setValue(8);
    QCOMPARE(window->settings().parallelRequests, std::string("8"));
    // QSpinBox brings a value outside its range back to the nearest limit, so 1000 becomes the
    // maximum, 64.
    box->setValue(1000);
    QCOMPARE(window->settings().parallelRequests, std::string("64"));

    // The Submit tab names the engines awaiting their answers, and the engine again after.
    RunDisplay display;
    display.currentEngine = "Alpha";
    // While this list has entries it decides the label, although currentEngine is set too: three
    // names give the prefix "3 in flight: ".
    display.inFlight = {"Alpha", "Beta", "Gamma"};
    window->submitTab()->showRun(display, SubmissionRun{});
    auto* engine = window.find<QLabel>("currentenginel");
    // Cut where the label ends (the Submit tab is not shown here); the tip holds the whole list.
    QVERIFY2(engine->text().startsWith(QStringLiteral("3 in flight: ")),
             qPrintable(engine->text()));
    QCOMPARE(engine->toolTip(), QStringLiteral("Alpha, Beta, Gamma"));
    // With nothing in flight the label falls back to currentEngine, Alpha.
    display.inFlight.clear();
    window->submitTab()->showRun(display, SubmissionRun{});
    QCOMPARE(engine->text(), QStringLiteral("Alpha"));
}

void OptionsTabTest::aDailyLimitBoxForEachRankEngine() {
    Window& window = *window_;
    auto* brave = window.find<QSpinBox>("rankdailylimit_Brave");
    QVERIFY(window.find<QSpinBox>("rankdailylimit_SearXNG"));
    QVERIFY(window.find<QSpinBox>("rankdailylimit_SerpApi"));
    // The words stand for the value 0, so the shown text is compared here and not the number.
    QCOMPARE(brave->text(), QStringLiteral("No limit"));
    brave->setValue(2000);
    QCOMPARE(rankDailyLimitText(window->settings(), "Brave"), std::string("2000"));

    // A stored text that is no number shows as no limit and is kept until the box changes.
    AppSettings stored = window->settings();
    // The limit is stored under "brave" and read back below as "Brave", so engine names are
    // matched without regard to case.
    setRankDailyLimit(stored, "brave", "lots");
    // The box reads hexadecimal, 2 * 16 + 0 = 32, yet the stored text comes back as 0x20 because
    // showing it does not count as a change.
    setRankDailyLimit(stored, "SerpApi", "0x20");
    window->optionsPage()->setSettings(stored);
    QCOMPARE(brave->value(), 0);
    QCOMPARE(window.find<QSpinBox>("rankdailylimit_SerpApi")->value(), 32);
    QCOMPARE(rankDailyLimitText(window->settings(), "Brave"), std::string("lots"));
    QCOMPARE(rankDailyLimitText(window->settings(), "SerpApi"), std::string("0x20"));
    // Going from 0 to 5 is a real change of the box, so its number now replaces the kept text
    // "lots".
    brave->setValue(5);
    QCOMPARE(rankDailyLimitText(window->settings(), "Brave"), std::string("5"));
    // The picture is taken only when the variable names a folder; qgetenv() gives an empty array
    // when it is unset.
    if (const QByteArray shots = qgetenv("TORVANE_SCREENSHOTS"); !shots.isEmpty()) {
        window->showPage(ui::TForm1::Page::Options);
        window.find<QScrollArea>("optionsscroll")->ensureWidgetVisible(brave);
        // Pending layout, scroll and paint events are handled first, so that the picture shows the
        // box scrolled into view.
        QCoreApplication::processEvents();
        window->grab().save(QString::fromLocal8Bit(shots) + "/options-tab.png");
    }
}

// Supplies a main() with the QApplication that widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(OptionsTabTest)
#include "OptionsTabTest.moc"
