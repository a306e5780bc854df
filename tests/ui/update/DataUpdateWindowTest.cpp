// The data update window against a real FTP server: opened from the Options tab and the File
// menu, the update from "Start Update" and from the manual panel, and Cancel during an update.

#include "ui/UiTestSupport.h"

#include "support/FtpTestServer.h"
#include "ui/common/StatusWidgets.h"
#include "ui/update/DataUpdateWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace torvane;
using namespace torvane::test;

namespace {

// Copies the texts from top to bottom, so the result is a snapshot: lines added afterwards need a
// new call. The lookup is used unchecked, unlike in child(), so the form must have a list named
// ltrace.
QStringList traceOf(ui::Tftpform* form) {
    QStringList lines;
    auto* trace = form->findChild<QListWidget*>("ltrace");
    for (int i = 0; i < trace->count(); ++i)
        lines << trace->item(i)->text();
    return lines;
}

// Name and type must both match, so a control of another type under the same name counts as
// absent. qFatal ends the whole test program, which lets callers use the result without a null
// check; QVERIFY would not fit, as its plain return does not suit a function with a result.
template <class T> T* child(ui::Tftpform* form, const char* name) {
    T* found = form->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

} // namespace

class DataUpdateWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function, so no test sees the files or
    // the window of the one before.
    void init();
    void cleanup();
    void optionsButtonAndFileMenuOpenTheWindowThatUpdatesAndCloses();
    void debugShowsTheManualPanelWhoseButtonsWork();
    void cancelDuringAnUpdateClosesTheWindowAtOnce();

private:
    void openWindow(FtpTestServer& server);

    ConfigHome config_;
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<Window> window_;
};

// Leaves window_ null: the hosts file must name the server's address, and each test starts its own
// server after this, then calls openWindow.
void DataUpdateWindowTest::init() {
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
}

void DataUpdateWindowTest::cleanup() {
    // The window goes before the folder it was given; the other order would leave a live window on
    // a path whose owner is gone.
    window_.reset();
    base_.reset();
}

void DataUpdateWindowTest::openWindow(FtpTestServer& server) {
    // Written before the window is built, so the update form finds the test server's address and
    // account there. Needs the base folder from init.
    base_->write("data/hosts.tvx", server.hostsSection());
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
}

void DataUpdateWindowTest::optionsButtonAndFileMenuOpenTheWindowThatUpdatesAndCloses() {
    FtpTestServer server;
    server.put("sites.tvx", "Fresh Engine\r\n");
    server.put("Fresh Engine.tvx", "[SITE]\r\nMETHOD=GET\r\n");
    openWindow(server);
    Window& window = *window_;

    auto* button = window.find<QPushButton>("Updatebtn");
    QCOMPARE(button->text().remove('&'), QStringLiteral("Update Engine Data"));
    QCOMPARE(button->toolTip(),
             QStringLiteral("Connect to Quillon and retrieve updated engine data files."));

    // A failed QVERIFY or QCOMPARE inside the lambda returns from the lambda alone. The flag is
    // set as its last step, so the check after the click catches both a window that did not open
    // and a handler that stopped early.
    bool checked = false;
    whenModal<ui::Tftpform>([&](ui::Tftpform* form) {
        QCOMPARE(form->windowTitle(), QStringLiteral("Torvane Data Update"));
        QVERIFY(!child<QWidget>(form, "Panel1")->isVisibleTo(form));
        QVERIFY(form->size() != QSize(ui::Tftpform::kDebugWidth, ui::Tftpform::kDebugHeight));
        QCOMPARE(child<QLabel>(form, "updatinglabel")->text(),
                 QStringLiteral("Torvane Datafile Update"));
        QVERIFY(!child<QLabel>(form, "enginelabel")->isVisible());
        QCOMPARE(child<QPushButton>(form, "BitBtn1")->text(), QStringLiteral("Cancel"));
        QCOMPARE(child<QLineEdit>(form, "tHost")->text(), QString::fromStdString(server.address()));
        QCOMPARE(child<QLineEdit>(form, "tUser")->text(), QStringLiteral("torvane"));
        QCOMPARE(child<QLineEdit>(form, "tPasswd")->echoMode(), QLineEdit::Password);

        // The click runs the whole update before it returns. The form is hidden by then but still
        // exists, so its controls can be read for the final state.
        child<QPushButton>(form, "BitBtn2")->click();

        QVERIFY(!form->isVisible());
        QCOMPARE(child<QLabel>(form, "updatinglabel")->text(),
                 QStringLiteral("Datafile Update Complete"));
        // Two files are served, sites.tvx and Fresh Engine.tvx, so both counters end at 2.
        QCOMPARE(child<ui::LedCounter>(form, "ftpled")->value(), 2);
        QCOMPARE(child<ui::LedCounter>(form, "ftptotalled")->value(), 2);
        QCOMPARE(child<QPushButton>(form, "BitBtn1")->text(), QStringLiteral("Close"));
        QVERIFY(!child<QPushButton>(form, "BitBtn2")->isEnabled());
        const QStringList trace = traceOf(form);
        QCOMPARE(trace.first(), QStringLiteral("Loading Winsock"));
        QVERIFY(trace.contains(QStringLiteral("CLIENT: PASS ****")));
        QVERIFY(trace.contains(QStringLiteral("CLIENT: QUIT")));
        checked = true;
    });
    button->click();
    QVERIFY(checked);
    QCOMPARE(base_->read("data/sites.tvx"), std::string("Fresh Engine\r\n"));
    QCOMPARE(base_->read("data/Fresh Engine.tvx"), std::string("[SITE]\r\nMETHOD=GET\r\n"));
    QVERIFY(window.messages.isEmpty());

    // File > Update Data Files, the first item of the menu, opens the same window, where the
    // manual panel's Logon runs the same whole update.
    QMenu* file = window->menuBar()->findChild<QMenu*>("File1");
    QAction* item = file->actions().first();
    QCOMPARE(item->objectName(), QStringLiteral("updatefiles"));
    QCOMPARE(item->text().remove('&'), QStringLiteral("Update Data Files"));
    QCOMPARE(file->actions().last()->objectName(), QStringLiteral("Exit1"));
    // New contents under the same name tell this run from the first, which left "Fresh Engine" in
    // the local file.
    server.put("sites.tvx", "Second Engine\r\n");
    bool opened = false;
    whenModal<ui::Tftpform>([&](ui::Tftpform* form) {
        opened = true;
        child<QPushButton>(form, "Button7")->click();
        child<QPushButton>(form, "Button2")->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(child<ui::LedCounter>(form, "ftpled")->value(), 2);
    });
    item->trigger();
    QVERIFY(opened);
    QCOMPARE(base_->read("data/sites.tvx"), std::string("Second Engine\r\n"));
}

void DataUpdateWindowTest::debugShowsTheManualPanelWhoseButtonsWork() {
    FtpTestServer server;
    server.put("pub/new/engine.tvx", "from pub/new\r\n");
    openWindow(server);

    bool checked = false;
    whenModal<ui::Tftpform>([&](ui::Tftpform* form) {
        child<QPushButton>(form, "Button7")->click();
        QCOMPARE(form->size(), QSize(573, 584));
        QVERIFY(child<QWidget>(form, "Panel1")->isVisible());

        // Change Directory by Enter in the Remote Path box: Remote Path + "/" + Remote File.
        auto* path = child<QLineEdit>(form, "eRemotePath");
        auto* file = child<QLineEdit>(form, "eRemoteFile");
        path->setText("/pub");
        file->setText("new");
        QTest::keyClick(path, Qt::Key_Return);
        QVERIFY(traceOf(form).contains(QStringLiteral("CLIENT: CWD /pub/new")));
        // The joined path moves into the path box and the file box is emptied; left filled, a
        // second Enter would ask for /pub/new/new.
        QCOMPARE(path->text(), QStringLiteral("/pub/new"));
        QCOMPARE(file->text(), QString());
        auto* files = child<QListWidget>(form, "lFiles");
        QCOMPARE(files->count(), 1);

        // A click on an entry puts it into Remote File; Download file fetches it.
        const QRect entry = files->visualItemRect(files->item(0));
        // The list draws its rows on the viewport and visualItemRect uses viewport coordinates, so
        // the event is sent there and not to the list itself.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, entry.center());
        QCOMPARE(file->text(), QStringLiteral("engine.tvx"));
        // The backslash counts as a folder separator: the file is read back below as
        // data/engine.tvx.
        child<QLineEdit>(form, "eLocalFile")->setText("data\\engine.tvx");
        child<QPushButton>(form, "Button4")->click();
        QVERIFY(form->isVisible());

        // The right mouse button empties the File List.
        QTest::mousePress(files->viewport(), Qt::RightButton, {}, entry.center());
        QCOMPARE(files->count(), 0);

        // A download that fails is shown, and the window stays.
        file->setText("missing.tvx");
        child<QPushButton>(form, "Button4")->click();
        QVERIFY(form->isVisible());
        QCOMPARE(window_->messages.size(), 1);
        QVERIFY2(window_->messages[0].startsWith("78: "), qPrintable(window_->messages[0]));

        child<QPushButton>(form, "BitBtn1")->click();
        QVERIFY(!form->isVisible());
        checked = true;
    });
    window_->find<QPushButton>("Updatebtn")->click();
    QVERIFY(checked);
    // Read after the failed second download, for which the test left the local file box as it was,
    // so it also shows that the failure did not damage the file fetched earlier.
    QCOMPARE(base_->read("data/engine.tvx"), std::string("from pub/new\r\n"));
    QVERIFY(!std::filesystem::exists(base_->path() / "data/missing.tvx"));
}

void DataUpdateWindowTest::cancelDuringAnUpdateClosesTheWindowAtOnce() {
    FtpTestServer server(FtpTestServer::Speed::Slow);
    server.put("slow.tvx", std::string(1024 * 1024, 's'));
    openWindow(server);
    base_->write("data/slow.tvx", "old\r\n");

    // Started inside the handler, so isValid() below also proves that the window opened.
    QElapsedTimer elapsed;
    whenModal<ui::Tftpform>([&](ui::Tftpform* form) {
        // Cancel is pressed as soon as the download is under way, while the update still runs
        // inside the click on Start Update.
        auto* poll = new QTimer(form);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, form, [form, poll] {
            const QStringList trace = traceOf(form);
            if (std::any_of(trace.begin(), trace.end(),
                            [](const QString& line) { return line.startsWith("TRANSFER: "); })) {
                // The TRANSFER line stays in the trace, so without the stop a later tick could
                // press the button again.
                poll->stop();
                child<QPushButton>(form, "BitBtn1")->click();
            }
        });
        // Must start before the click on BitBtn2, which does not return until the update ends; the
        // ticks arrive because the update processes events while it runs.
        poll->start();
        elapsed.start();
        child<QPushButton>(form, "BitBtn2")->click();
    });
    window_->find<QPushButton>("Updatebtn")->click();
    QVERIFY(elapsed.isValid());
    QVERIFY2(elapsed.elapsed() < 10000, "the slow download would take half a minute");
    QCOMPARE(base_->read("data/slow.tvx"), std::string("old\r\n"));
    // A cancel is no error, so no message box may appear.
    QVERIFY(window_->messages.isEmpty());
}

QTEST_MAIN(DataUpdateWindowTest)
#include "DataUpdateWindowTest.moc"
