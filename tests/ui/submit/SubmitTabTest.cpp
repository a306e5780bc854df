// The Submit tab over the real main window and the real run: batch lists through their dialogs,
// and runs against a loopback HTTP server with Skip, Pause, Resume and Cancel pressed while a
// request waits.

#include "ui/submit/SubmitTab.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/TinyproxyFixture.h"
#include "ui/UiTestSupport.h"
#include "ui/batch/BatchDialogs.h"
#include "ui/common/SimpleComboBox.h"
#include "ui/common/StatusWidgets.h"
#include "ui/common/Text.h"
#include "ui/engines/EnginesPage.h"
#include "ui/main/MainWindow.h"
#include "ui/options/OptionsPage.h"
#include "ui/reports/EmailReportDialog.h"
#include "ui/submit/PauseDialog.h"
#include "util/FileIo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace torvane;
using namespace torvane::ui;
using torvane::test::HttpTestServer;
using torvane::test::itemsOf;
using torvane::test::TempDir;

namespace {

// Tests that read the log write this header into error.log before the run, which gives them a
// known beginning to compare against.
const char* const kErrorLogHeader = "Torvane Error Log...\r\n";

// Two characters repeated 29 times give a line of 58, the rule the log puts before an entry.
QString logSeparator() {
    return QStringLiteral("=-").repeated(29);
}

// Runs `step` on every tick while the event loop turns (inside the run's message points too)
// until it returns true. Each action is posted on its own, so a modal dialog it opens does not
// hold up the ticks.
class Poller : public QObject {
public:
    // Ticking starts in the constructor, so a Poller is created before the click it accompanies. A
    // step may refer to locals of the test: the Poller is declared after them and therefore
    // destroyed first.
    explicit Poller(std::function<bool()> step) : step_(std::move(step)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (step_())
                timer_.stop();
        });
        timer_.start(5);
    }
    // True once the step has returned true. Tests check it after a run to be sure that the awaited
    // moment came and the button was really pressed.
    bool done() const { return !timer_.isActive(); }

private:
    std::function<bool()> step_;
    QTimer timer_;
};

// A zero timer runs the action the next time an event loop turns, a nested one included. Locals
// captured by reference must still exist then, which holds while the test is blocked in the click
// that started the run.
void later(std::function<void()> action) {
    QTimer::singleShot(0, qApp, std::move(action));
}

} // namespace

class SubmitTabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusWidgetsShowTheirValues();
    void sitesListKeepsItsRules();
    void batchListSavedAndLoaded();
    void missingBatchListKeepsTheSites();
    void unsafeBatchListNameIsRefused();
    void runWithSkipPauseAndResume();
    void startedByBatchIsClearedByTheRun();
    void cancelWhileARequestWaits();
    void parallelRunNamesTheEnginesInFlight();
    void proxyTypedDuringARunTakesTheNextRequest();
    void sitesWithoutAProfileAreNotSentWithAnothersData();

private:
    // Finds a widget by object name and type together; a right name with the wrong type counts as
    // missing. qFatal ends the program at once, so callers can use the result without a null
    // check.
    template <typename T> T* control(const char* name) const {
        T* widget = tab()->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    SubmitTab* tab() const { return form_->submitTab(); }
    void addSite(const QString& address);
    void chooseEngines(const QStringList& engines);
    void writeEngine(const std::string& name, const std::string& action);
    // Opens a modal dialog through `button` and hands it to `use` once it is showing.
    template <typename D> void withDialog(QPushButton* button, std::function<void(D*)> use);

    std::unique_ptr<TempDir> base_;
    std::unique_ptr<TForm1> form_;
    // Filled by the message sink in the order in which the texts appear. Tests with several stages
    // clear it between them, so each comparison covers one stage.
    QStringList messages_;
    QString previousDir_;
};

void SubmitTabTest::init() {
    base_ = std::make_unique<TempDir>();
    // The folders have to exist before the form opens on the base directory and before tests write
    // engine or list files into them.
    for (const char* folder : {"data", "sites", "reports", "batch"})
        std::filesystem::create_directories(base_->path() / folder);
    // Set before the form is built, so settings are looked up inside the temporary directory and
    // the user's own configuration stays out of the test.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((base_->path() / "config").string()));
    // error.log lives in the current directory.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(base_->path().string()));

    form_ = std::make_unique<TForm1>(base_->path());
    messages_.clear();
    // Texts meant for the user are collected here, so a test can compare their wording and order,
    // and a run is not held up waiting for someone to press OK.
    form_->host().setMessageSink([this](const QString& text) { messages_ << text; });
    form_->show();
}

void SubmitTabTest::cleanup() {
    // The form goes while its directory still exists. The process then leaves that directory
    // before it is dropped, since some systems refuse to remove the current directory.
    form_.reset();
    QDir::setCurrent(previousDir_);
    base_.reset();
}

// Goes through the box and the Add button and not straight to the list, so sorting and the refusal
// of blanks and duplicates apply as they do for a user.
void SubmitTabTest::addSite(const QString& address) {
    control<QComboBox>("sitestosubmitcb")->setEditText(address);
    control<QPushButton>("siestosubmitaddb")->click();
}

void SubmitTabTest::chooseEngines(const QStringList& engines) {
    // Set the site record before calling this: showing the Submit tab also puts the current site
    // into ListBox4, and the run takes its sites from there.
    form_->enginesPage()->setAvailable(*makeEngineList(ui::bytesList(engines)));
    form_->enginesPage()->Button2Click(); // Select All Engines: also shows the Submit tab
}

// Writes a minimal engine definition. Requests go to ACTION, which tests point at their own
// server; the URL under [SITE] is not asked. [Fields] gives the form names for the site's address
// and title, and there are no extra fields. The file name is the name the engine has in the lists.
void SubmitTabTest::writeEngine(const std::string& name, const std::string& action) {
    base_->write("data/" + name + ".tvx", "[SITE]\r\nACTION=" + action +
                                              "\r\nMETHOD=POST\r\nURL=http://engine.example/" +
                                              name +
                                              "\r\n[Fields]\r\nURL=url\r\nTITLE=title\r\n"
                                              "[ExtraFields]\r\nextrafields=0\r\n");
}

template <typename D>
void SubmitTabTest::withDialog(QPushButton* button, std::function<void(D*)> use) {
    bool used = false;
    Poller poller([&] {
        // The cast gives null both when no dialog is open yet and when another kind is in front;
        // in either case the next tick looks again.
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        used = true;
        later([dialog, use] { use(dialog); });
        return true;
    });
    button->click();
    // Fails the test when the click returned without the expected dialog, for instance because the
    // tab answered with a message instead.
    QVERIFY(used);
}

void SubmitTabTest::statusWidgetsShowTheirValues() {
    LedCounter counter;
    // The counter has three places. Nothing set shows three blanks, 7 is padded on the left, and
    // 1234 does not fit and shows as 999.
    QCOMPARE(counter.shownText(), QStringLiteral("   "));
    counter.setValue(7);
    QCOMPARE(counter.shownText(), QStringLiteral("  7"));
    counter.setValue(1234);
    QCOMPARE(counter.shownText(), QStringLiteral("999"));

    StatusLamp lamp;
    QCOMPARE(lamp.shownColour(), QColor(0, 68, 0));
    lamp.setLitColour(StatusLamp::kOrange); // an unlit lamp stays dark
    QCOMPARE(lamp.shownColour(), QColor(0, 68, 0));
    lamp.setLit(true);
    QCOMPARE(lamp.shownColour(), QColor(255, 128, 64));

    BlinkLabel label;
    label.setBlinking(true);
    // Waits for the dark phase of the blink, so that stopping is tested while the text is hidden;
    // it has to come back at once and not stay blank.
    QTRY_VERIFY_WITH_TIMEOUT(!label.textShown(), 1000);
    label.setBlinking(false);
    QVERIFY(label.textShown());

    // At start-up nothing runs: Submit alone is enabled.
    QVERIFY(control<QPushButton>("BitBtn1")->isEnabled());
    for (const char* name : {"BitBtn2", "skipbtn", "pausebtn", "BitBtn14", "BitBtn13", "BitBtn3"})
        QVERIFY2(!control<QPushButton>(name)->isEnabled(), name);
    // Fifty dots stand for an empty label. The run puts the same text back when it ends, and later
    // tests compare against it.
    QCOMPARE(control<QLabel>("statusl")->text(), QString(50, '.'));
}

void SubmitTabTest::sitesListKeepsItsRules() {
    auto* list = control<QListWidget>("ListBox4");
    addSite("http://b.example/");
    addSite("http://A.example/");
    addSite("http://b.example/"); // already there: nothing happens
    addSite("");
    // The list is sorted: A.example was added second and still comes first. The repeated and the
    // empty address leave no trace, not even a message.
    QCOMPARE(itemsOf(list), (QStringList{"http://A.example/", "http://b.example/"}));
    QVERIFY(messages_.isEmpty());

    // Entering the tab adds the current site once, and never a bare scheme.
    SiteRecord site = form_->siteRecord();
    site.url1 = "http://";
    site.url2 = "";
    site.updateUrl();
    form_->setSiteRecord(site);
    tab()->tabEntered();
    site.url2 = "c.example/";
    site.updateUrl();
    form_->setSiteRecord(site);
    tab()->tabEntered();
    tab()->tabEntered();
    // Two sites added by hand plus c.example give 3, although the tab was entered three times:
    // once with the bare scheme and twice with the same site.
    QCOMPARE(list->count(), 3);

    control<QPushButton>("sitestosubmitRemoveb")->click();
    QCOMPARE(messages_, QStringList{"You must first select an entry."});
    list->setCurrentRow(0);
    control<QPushButton>("sitestosubmitRemoveb")->click();
    QCOMPARE(itemsOf(list), (QStringList{"http://b.example/", "http://c.example/"}));

    // The picker offers the saved addresses each time it takes the focus.
    base_->write("sites/tvxurls.tvx", "http://saved.example/\r\nhttp://other.example/\r\n");
    auto* picker = control<QComboBox>("sitestosubmitcb");
    picker->setEditText("typed");
    // The box is refilled when it takes the focus, and focus events need an active window. The
    // count is then polled, as the event may arrive later.
    QApplication::setActiveWindow(form_.get());
    picker->setFocus();
    QTRY_COMPARE(picker->count(), 2);
    // Refilling the choices must not overwrite what the user has typed so far.
    QCOMPARE(picker->currentText(), QStringLiteral("typed"));
}

void SubmitTabTest::batchListSavedAndLoaded() {
    auto* list = control<QListWidget>("ListBox4");
    // With an empty list and no saved batch both buttons refuse with a message and open no dialog,
    // so plain clicks are enough here.
    control<QPushButton>("BitBtn10")->click();
    control<QPushButton>("BitBtn9")->click();
    QCOMPARE(messages_, (QStringList{"Before saving a batch list, you must add items.",
                                     "You cannot load a batch list until you save one."}));
    messages_.clear();

    addSite("http://z.example/");
    addSite("http://a.example/");
    withDialog<Tsavebatch>(control<QPushButton>("BitBtn10"), [](Tsavebatch* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Batch List"));
        dialog->profiles()->setText("weekly");
        dialog->findChild<QPushButton*>("BitBtn1")->click();
    });
    QCOMPARE(QString::fromStdString(base_->read("sites/tvxbatch.tvx")),
             QStringLiteral("weekly\r\n"));
    // tvxbatch.tvx holds the names of the batch lists, while each list has a .tvb file of its own
    // with one address per line. The order is that of the sorted list: z was added first but is
    // written second.
    QCOMPARE(QString::fromStdString(base_->read("sites/weekly.tvb")),
             QStringLiteral("http://a.example/\r\nhttp://z.example/\r\n"));

    // In the save dialog a double click only picks the name: nothing is overwritten unasked.
    addSite("http://other.example/");
    bool stayedOpen = false;
    QString picked;
    withDialog<Tsavebatch>(control<QPushButton>("BitBtn10"), [&](Tsavebatch* dialog) {
        QListWidget* names = dialog->profiles()->listWidget();
        const QRect entry = names->visualItemRect(names->item(0));
        // Item rectangles are given in viewport coordinates, so the events are sent to the
        // viewport. A single click goes before the double click, as with a real mouse.
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, entry.center());
        QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, entry.center());
        stayedOpen = dialog->isVisible();
        picked = dialog->profiles()->text();
        dialog->findChild<QPushButton*>("BitBtn2")->click(); // Cancel
    });
    QVERIFY(stayedOpen);
    QCOMPARE(picked, QStringLiteral("weekly"));
    QCOMPARE(QString::fromStdString(base_->read("sites/weekly.tvb")),
             QStringLiteral("http://a.example/\r\nhttp://z.example/\r\n"));

    // Loading replaces the whole list.
    withDialog<Tloadbatch>(control<QPushButton>("BitBtn9"), [](Tloadbatch* dialog) {
        QCOMPARE(dialog->toloadlist()->items(), QStringList{"weekly"});
        dialog->toloadlist()->setText("weekly");
        dialog->findChild<QPushButton*>("BitBtn1")->click();
    });
    QCOMPARE(itemsOf(list), (QStringList{"http://a.example/", "http://z.example/"}));
    QVERIFY(messages_.isEmpty());
}

void SubmitTabTest::missingBatchListKeepsTheSites() {
    // The index names a batch list whose file sites/gone.tvb does not exist, so the dialog offers
    // it but loading has to fail.
    base_->write("sites/tvxbatch.tvx", "gone\r\n");
    addSite("http://kept.example/");
    bool stayedOpen = false;
    withDialog<Tloadbatch>(control<QPushButton>("BitBtn9"), [&](Tloadbatch* dialog) {
        dialog->toloadlist()->setText("gone");
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        // Read between OK and Cancel, since only then does it show that the failed load itself
        // left the dialog open.
        stayedOpen = dialog->isVisible();
        dialog->findChild<QPushButton*>("BitBtn2")->click(); // Cancel
    });
    QVERIFY(stayedOpen);
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().contains("gone.tvb"), qPrintable(messages_.first()));
    QCOMPARE(itemsOf(control<QListWidget>("ListBox4")), QStringList{"http://kept.example/"});
}

void SubmitTabTest::unsafeBatchListNameIsRefused() {
    addSite("http://a.example/");
    withDialog<Tsavebatch>(control<QPushButton>("BitBtn10"), [](Tsavebatch* dialog) {
        // Joined to the sites folder this name would lead one level up, to escape.tvb in the base
        // directory. That is the path checked below, along with the index, which must not list the
        // refused name either.
        dialog->profiles()->setText("../escape");
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        // The refusal leaves the dialog open, so Cancel is needed to let the Save click return.
        dialog->findChild<QPushButton*>("BitBtn2")->click();
    });
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.first().contains("cannot contain"));
    QVERIFY(!std::filesystem::exists(base_->path() / "escape.tvb"));
    QVERIFY(!std::filesystem::exists(base_->path() / "sites/tvxbatch.tvx"));
}

// One run meets three outcomes: Alpha's request stalls and is skipped, Bravo succeeds and Charlie
// gets a 404. The stall gives time to pause and resume first. Afterwards the lists, counters,
// buttons, log, HTML report and e-mail body have to agree on the same run.
void SubmitTabTest::runWithSkipPauseAndResume() {
    HttpTestServer server;
    writeEngine("Alpha", server.url("/stall"));
    writeEngine("Bravo", server.url("/ok"));
    writeEngine("Charlie", server.url("/missing"));
    base_->write("error.log", kErrorLogHeader);
    SiteRecord site = form_->siteRecord();
    site.url1 = "http://";
    site.url2 = "site.example/";
    site.updateUrl();
    site.title = "Example";
    form_->setSiteRecord(site);
    chooseEngines({"Alpha", "Bravo", "Charlie"});
    QCOMPARE(itemsOf(control<QListView>("ListBox3")), (QStringList{"Alpha", "Bravo", "Charlie"}));
    QCOMPARE(itemsOf(control<QListWidget>("ListBox4")), QStringList{"http://site.example/"});

    auto* statusl = control<BlinkLabel>("statusl");
    auto* lamp = control<StatusLamp>("Led");
    auto* pausebtn = control<QPushButton>("pausebtn");
    bool buttonsRunning = false;
    QString pausedStatus, resumedStatus;
    QColor pausedLamp, resumedLamp;
    // Counts the stages: 0 waits for Alpha's request, 1 for the pause dialog, 2 for that dialog to
    // close and the request to be waiting again, and 3 means Skip was posted.
    int step = 0;
    // While Alpha's request waits: Pause, then Resume from the pause dialog, then Skip.
    Poller presser([&] {
        // The engine's name and the status text are both required, so the buttons are pressed
        // while the request is waiting and not before or after it.
        const bool alphaWaits = control<QLabel>("currentenginel")->text() == "Alpha" &&
                                statusl->text() == "Attempting to Post Site";
        auto* pause = qobject_cast<TPause*>(QApplication::activeModalWidget());
        if (step == 0 && alphaWaits) {
            buttonsRunning = !control<QPushButton>("BitBtn1")->isEnabled() &&
                             pausebtn->isEnabled() &&
                             control<QPushButton>("skipbtn")->isEnabled() &&
                             !control<QPushButton>("BitBtn14")->isEnabled();
            // The stage moves on before the click is posted. Ticks come every 5 ms, and at stage 0
            // the next one could post a second click on Pause.
            step = 1;
            later([pausebtn] { pausebtn->click(); });
        } else if (step == 1 && pause) {
            // Status and lamp are recorded while the pause dialog is up, because Resume changes
            // both; the values are compared once the run is over.
            pausedStatus = statusl->text();
            pausedLamp = lamp->shownColour();
            step = 2;
            later([pause] { pause->resumeButton()->click(); });
        } else if (step == 2 && !pause && alphaWaits) {
            resumedStatus = statusl->text();
            resumedLamp = lamp->shownColour();
            step = 3;
            later([this] { control<QPushButton>("skipbtn")->click(); });
            return true;
        }
        return false;
    });

    QElapsedTimer clock;
    clock.start();
    control<QPushButton>("BitBtn1")->click(); // returns when the run has ended
    QVERIFY(clock.elapsed() < 8000);          // Alpha's answer (10 s away) was not awaited

    QCOMPARE(step, 3);
    QVERIFY(buttonsRunning);
    QCOMPARE(pausedStatus, QStringLiteral("Paused"));
    QCOMPARE(pausedLamp, StatusLamp::kOrange);
    QCOMPARE(resumedStatus, QStringLiteral("Attempting to Post Site"));
    QCOMPARE(resumedLamp, StatusLamp::kGreen);

    QCOMPARE(messages_, (QStringList{"Make sure you have an internet connection established and "
                                     "then hit OK",
                                     "Submission Complete."}));
    QCOMPARE(itemsOf(control<QListWidget>("successlist")), QStringList{"Bravo"});
    // The list is sorted too: Alpha was skipped before Charlie was asked, yet "Skipped: Alpha"
    // comes second.
    QCOMPARE(itemsOf(control<QListWidget>("failedlist")),
             (QStringList{"Charlie", "Skipped: Alpha"}));
    // Bravo is the one success, shown by ledn2 and ledn4. Alpha and Charlie make two failures in
    // ledn3 and ledn5, so a skipped engine counts as failed.
    QCOMPARE(control<LedCounter>("ledn2")->value(), 1);
    QCOMPARE(control<LedCounter>("ledn4")->value(), 1);
    QCOMPARE(control<LedCounter>("ledn3")->value(), 2);
    QCOMPARE(control<LedCounter>("ledn5")->value(), 2);
    QCOMPARE(control<LedCounter>("ledn6")->value(), 0);
    QCOMPARE(control<LedCounter>("ledn7")->value(), 0);
    QCOMPARE(control<LedCounter>("ledn1")->value(), 3); // refilled after the site
    QCOMPARE(statusl->text(), QStringLiteral("Complete"));
    QVERIFY(!statusl->blinking());
    QCOMPARE(control<QLabel>("beingsubmittedl")->text(), QString(50, '.'));
    QCOMPARE(control<QLabel>("currentenginel")->text(), QString(50, '.'));
    QVERIFY(!lamp->isLit());

    // Idle again: Submit and the reports on, the run buttons off, the Engines tab's buttons on.
    for (const char* name : {"BitBtn1", "BitBtn14", "BitBtn13", "BitBtn3"})
        QVERIFY2(control<QPushButton>(name)->isEnabled(), name);
    for (const char* name : {"BitBtn2", "skipbtn", "pausebtn"})
        QVERIFY2(!control<QPushButton>(name)->isEnabled(), name);
    // The run also locks buttons on the Engines tab, so its end has to release them there as well.
    QVERIFY(form_->enginesPage()->findChild<QPushButton*>("Button1")->isEnabled());

    const std::string log = base_->read("error.log");
    QVERIFY2(log.find("User Skipped Engine: Alpha\r\n") != std::string::npos, log.c_str());
    QVERIFY2(log.find("Error   : 151: 404 Not Found Site Name: Charlie\r\n") != std::string::npos,
             log.c_str());
    // Successful engines leave no entry in the error log.
    QVERIFY(log.find("Bravo") == std::string::npos);

    // A report by hand covers the site just run.
    messages_.clear();
    const std::string reportFile = (base_->path() / "report.htm").string();
    // Answers the file question in place of a file dialog. A path is given only for saving under
    // the expected title; anything else gets no file, and the saved message checked below would
    // then be missing.
    form_->host().setFileSink(
        [&](const FileChoice& choice, bool save) -> std::optional<std::string> {
            if (!save || choice.title != "Save Torvane Report as HTML")
                return std::nullopt;
            return reportFile;
        });
    control<QPushButton>("BitBtn14")->click();
    QCOMPARE(messages_, QStringList{"Your HTML report has been saved"});
    const std::string html = readFile(reportFile).value_or("");
    QVERIFY(html.find("Skipped: Alpha") != std::string::npos);

    // E-Mail checks the mail settings first, then composes the same run in its dialog.
    messages_.clear();
    auto* smtp = form_->optionsPage()->findChild<QLineEdit*>("smtpserv");
    auto* from = form_->optionsPage()->findChild<QLineEdit*>("fromaddr");
    QVERIFY(smtp && from);
    // The server name is emptied first to reach the refusal. With server and sender both filled
    // in, the same button opens the dialog.
    smtp->clear();
    control<QPushButton>("BitBtn3")->click();
    QCOMPARE(messages_, QStringList{"You must specify an SMTP server on the options tab before "
                                    "you can use EMAIL reports"});
    smtp->setText("127.0.0.1");
    from->setText("owner@site.example");
    QString body;
    withDialog<Temailreport>(control<QPushButton>("BitBtn3"), [&](Temailreport* dialog) {
        // The text is copied before Close is pressed, because closing this dialog empties its
        // body.
        body = dialog->body()->toPlainText();
        dialog->closeButton()->click();
    });
    QVERIFY2(body.contains("Skipped: Alpha") && body.contains("Bravo"), qPrintable(body));
}

void SubmitTabTest::startedByBatchIsClearedByTheRun() {
    // Set by hand, as if a batch had started the run. Even a run with no sites and no engines has
    // to clear it, or the next run by hand would still count as started by a batch.
    form_->startedByBatch = true;
    control<QPushButton>("BitBtn1")->click(); // nothing to submit: the run ends at once
    QVERIFY(!form_->startedByBatch);
    QCOMPARE(messages_.last(), QStringLiteral("Submission Complete."));
}

void SubmitTabTest::cancelWhileARequestWaits() {
    HttpTestServer server;
    writeEngine("Alpha", server.url("/stall"));
    writeEngine("Bravo", server.url("/ok"));
    base_->write("error.log", kErrorLogHeader);
    SiteRecord site = form_->siteRecord();
    site.url2 = "one.example/";
    site.updateUrl();
    form_->setSiteRecord(site);
    chooseEngines({"Alpha", "Bravo"});
    // A second site shows that Cancel ends the whole run and not just the current site: Bravo must
    // not be asked for this one either.
    addSite("http://two.example/");

    Poller presser([&] {
        if (control<QLabel>("currentenginel")->text() != "Alpha" ||
            control<QLabel>("statusl")->text() != "Attempting to Post Site")
            return false;
        later([this] { control<QPushButton>("BitBtn2")->click(); });
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    control<QPushButton>("BitBtn1")->click();
    // The stalled answer would take 10 s, so staying under 8 s shows that Cancel broke off the
    // waiting request.
    QVERIFY(clock.elapsed() < 8000);
    QVERIFY(presser.done());

    // The list is compared whole, so it also shows that a cancelled run does not announce
    // "Submission Complete."
    QCOMPARE(messages_,
             (QStringList{"Make sure you have an internet connection established and then hit OK",
                          "Current submission run is being cancelled.  This may take a moment."}));
    QCOMPARE(control<QLabel>("statusl")->text(), QStringLiteral("Cancelled"));
    QCOMPARE(control<QLabel>("beingsubmittedl")->text(), QString(50, '.'));
    QVERIFY(!control<StatusLamp>("Led")->isLit());
    // The cancelled engine enters no list; only the engines still to do stay in ListBox3.
    QCOMPARE(control<QListWidget>("failedlist")->count(), 0);
    QCOMPARE(control<QListWidget>("successlist")->count(), 0);
    // Alpha left ListBox3 when its turn came and is not put back. Bravo had not started and stays.
    QCOMPARE(itemsOf(control<QListView>("ListBox3")), QStringList{"Bravo"});
    QCOMPARE(control<LedCounter>("ledn7")->value(), 0);
    QVERIFY(control<QPushButton>("BitBtn1")->isEnabled());
    QVERIFY(!control<QPushButton>("BitBtn2")->isEnabled());

    // The whole file is compared: the header, one separator and one entry. Cancelling logs the
    // engine in flight with the same wording as a skip, although it enters no list.
    QCOMPARE(QString::fromStdString(base_->read("error.log")),
             QString::fromLatin1(kErrorLogHeader) + logSeparator() +
                 "\r\nUser Skipped Engine: Alpha\r\n");
    // Bravo was never asked, and neither was the second site.
    for (const auto& request : server.requests())
        QVERIFY(request.target != "/ok");
}

void SubmitTabTest::parallelRunNamesTheEnginesInFlight() {
    // Four at once: the first is answered, the next four stall; the label names those four.
    HttpTestServer server;
    const QStringList engines{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
    // Only Alpha is answered. With six engines and four places, Bravo to Echo then fill the places
    // while Foxtrot has to wait, which gives a steady state to look at.
    for (const QString& name : engines)
        writeEngine(bytes(name), server.url(name == "Alpha" ? "/ok" : "/stall"));
    form_->optionsPage()->findChild<QSpinBox*>("parallelrequests")->setValue(4);
    SiteRecord site = form_->siteRecord();
    site.url2 = "one.example/";
    site.updateUrl();
    form_->setSiteRecord(site);
    chooseEngines(engines);

    auto* label = control<QLabel>("currentenginel");
    QString shown, tip;
    Poller presser([&] {
        // Alpha's outcome shows for a moment; then the run is attempting again while the
        // others wait.
        if (!label->text().startsWith("4 in flight") ||
            control<QListWidget>("successlist")->count() != 1 ||
            control<QLabel>("statusl")->text() != "Attempting to Post Site")
            return false;
        // Text and tip are copied before Cancel is posted, since the end of the run resets both.
        shown = label->text();
        tip = label->toolTip();
        // Saves a picture of the window when TORVANE_SCREENSHOTS names a folder; without the
        // variable the test does the same checks and writes none.
        if (const QByteArray shots = qgetenv("TORVANE_SCREENSHOTS"); !shots.isEmpty())
            form_->grab().save(QString::fromLocal8Bit(shots) + "/submit-tab-parallel.png");
        later([this] { control<QPushButton>("BitBtn2")->click(); });
        return true;
    });
    control<QPushButton>("BitBtn1")->click();
    QVERIFY(presser.done());
    // The label draws what fits of the list; its text and tip hold all of it.
    QCOMPARE(shown, QStringLiteral("4 in flight: Bravo, Charlie, Delta, Echo"));
    QCOMPARE(tip, QStringLiteral("Bravo, Charlie, Delta, Echo"));
    QCOMPARE(control<QListWidget>("successlist")->count(), 1);
    // Once the run is over the label names one engine again, with no list behind it.
    QVERIFY(!label->text().contains("in flight"));
    QVERIFY(label->toolTip().isEmpty());
}

void SubmitTabTest::proxyTypedDuringARunTakesTheNextRequest() {
    // The proxy is a separate program, so a machine without it reports this test as skipped and
    // not as failed.
    if (!test::TinyproxyFixture::available())
        QSKIP("tinyproxy is not installed");
    test::TinyproxyFixture proxy;
    HttpTestServer server;
    writeEngine("Alpha", server.url("/stall"));
    writeEngine("Bravo", server.url("/ok"));
    SiteRecord site = form_->siteRecord();
    site.url2 = "site.example/";
    site.updateUrl();
    form_->setSiteRecord(site);
    chooseEngines({"Alpha", "Bravo"});

    ui::OptionsPage* options = form_->optionsPage();
    auto* proxyServer = options->findChild<QLineEdit*>("proxyserver");
    auto* proxyPort = options->findChild<QLineEdit*>("proxyport");
    options->findChild<QCheckBox*>("proxycheck")->click();
    // The port typed in hexadecimal: "0x" on the way is no number and changes nothing.
    const QString hexPort = QStringLiteral("0x%1").arg(proxy.port(), 0, 16);
    proxyPort->clear();
    // Typed key by key, so the box is evaluated after each character. "0" is a number, "0x" is not
    // and raises the message checked below, and the digits that follow make it valid again.
    QTest::keyClicks(proxyPort, hexPort);
    QCOMPARE(form_->proxyPortNumber(), proxy.port());
    QVERIFY(messages_.contains("'0x' is not a valid integer value."));

    // While Alpha's request waits, the proxy server is typed, a slip made in the port (the
    // client keeps its port), and Alpha skipped: Bravo goes through the proxy.
    Poller presser([&] {
        // A request must have reached the server as well. This makes sure that Alpha's went out
        // directly before the proxy's name is typed, so that its missing Via header means
        // something.
        if (control<QLabel>("currentenginel")->text() != "Alpha" || server.requests().empty())
            return false;
        later([&] {
            QTest::keyClicks(proxyServer, QString::fromStdString(proxy.host()));
            // The extra letter makes the port text invalid again. The message appears, but the
            // last valid port stays in use, or Bravo's request would not reach the proxy.
            QTest::keyClicks(proxyPort, QStringLiteral("z"));
            control<QPushButton>("skipbtn")->click();
        });
        return true;
    });
    control<QPushButton>("BitBtn1")->click();
    QVERIFY(presser.done());

    QVERIFY(messages_.contains(QStringLiteral("'%1z' is not a valid integer value.").arg(hexPort)));
    QCOMPARE(itemsOf(control<QListWidget>("successlist")), QStringList{"Bravo"});
    const auto requests = server.requests();
    QCOMPARE(requests.size(), size_t(2));
    QCOMPARE(requests[0].target, std::string("/stall"));
    // A proxy adds a Via header to what it forwards. Alpha's request has none, while Bravo's must
    // carry the proxy's own name, so the new setting took effect between two requests of one run.
    QVERIFY(!requests[0].hasHeader("Via"));
    QCOMPARE(requests[1].target, std::string("/ok"));
    QVERIFY2(requests[1].header("Via").find(test::TinyproxyFixture::viaName) != std::string::npos,
             proxy.log().c_str());
}

// A list entry without a saved profile would go out with the Site Data tab's data, another
// site's: only the tab's own site is submitted without one, and the run says once which were not.
void SubmitTabTest::sitesWithoutAProfileAreNotSentWithAnothersData() {
    HttpTestServer server;
    writeEngine("Alpha", server.url("/ok"));
    SiteRecord site = form_->siteRecord();
    site.url1 = "http://";
    site.url2 = "shown.example/";
    site.updateUrl();
    site.title = "Shown";
    form_->setSiteRecord(site);
    chooseEngines({"Alpha"});
    addSite("http://other.example/");
    addSite("http://third.example/");
    // The shown site came in when chooseEngines opened the tab; the other two were added by hand
    // and have no saved profile.
    QCOMPARE(itemsOf(control<QListWidget>("ListBox4")).size(), 3);

    control<QPushButton>("BitBtn1")->click();

    const auto requests = server.requests();
    // One engine and three sites would make three requests if all were sent. The single body has
    // to name shown.example, the site whose data the Site Data tab holds.
    QCOMPARE(requests.size(), size_t{1});
    QVERIFY(requests[0].body.find("shown.example") != std::string::npos);
    const QStringList said = messages_.filter(QStringLiteral("Not submitted"));
    // The two sites left out share one message, listed in the order of the list, and the run still
    // goes on to its normal end.
    QCOMPARE(said.size(), 1);
    QVERIFY(said[0].startsWith(QStringLiteral("Not submitted, having no saved profile: "
                                              "http://other.example/, http://third.example/.")));
    QCOMPARE(messages_.last(), QStringLiteral("Submission Complete."));
}

QTEST_MAIN(SubmitTabTest)
#include "SubmitTabTest.moc"
