// The main window's start-up, close, help and HTTP responses window.

#include "ui/UiTestSupport.h"

#include "settings/SettingsStore.h"
#include "site/IniFile.h"
#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "ui/engines/EnginesPage.h"
#include "ui/main/Launch.h"
#include "ui/main/SplashWindow.h"
#include "ui/submit/DebugWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace torvane;
using namespace torvane::test;

namespace {

const char* kLastSite = "[LastSaved]\r\nFORWARD=https://\r\nURL=www.example.com\r\n"
                        "TITLE=Example\r\nNAME=Pat\r\n\r\n";

} // namespace

// Each test makes its own base directory and window, so they don't depend on each other's data
// files. Only config_ is shared, and settings stored there would be seen by the tests that follow.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheShippedData();
    void startsWithoutCategories();
    void startsWithoutEngineIndex();
    void announcesAnotherDataVersionOnce();
    void closeSavesAndTheNextStartRestores();
    void firstShowSetsTheSchemeWhenThereIsNoLastSite();
    void changingTabsHandsTheSiteToTheSubmitTab();
    void helpOpensTheSectionOfTheFocusedControl();
    void debugWindowShowsTheAnswers();
    void windowIsFixedAtItsClientSize();
    void splashStaysItsTimeAndNoLonger();
    void startUpMessagesAppearOverTheSplash();
    void soundThatCannotPlayReturns();

private:
    ConfigHome config_;
};

void MainWindowTest::startsWithTheShippedData() {
    TempDir base;
    layOutBase(base);
    // One custom engine, with a name that sorts ahead of the shipped ones, so it can be told apart
    // both by the count and by its place.
    base.write("data/custeng.tvx", "Aardvark Engine\r\n");
    base.write("sites/last.tvx", kLastSite);
    Window window(base.path());
    window->FormCreate();

    // Messages are collected in the Window instead of being shown, so an empty list means that the
    // start had nothing to report.
    QCOMPARE(window.messages, QStringList());
    const QStringList engines = itemsOf(window.find<QListView>("ListBox1"));
    const auto shipped = readLineList(base / "data/sites.tvx");
    // The expected number is read from the shipped index plus the one custom engine, so engines
    // can be added to the data without touching this test.
    QCOMPARE(engines.size(), qsizetype(shipped->size() + 1));
    QCOMPARE(engines.first(), QStringLiteral("Aardvark Engine"));
    QVERIFY(engines.contains(QStringLiteral("Yahoo")));
    QCOMPARE(window.find<QComboBox>("category")->count(),
             qsizetype(readLineList(base / "data/categories.tvx")->size()));
    QCOMPARE(window->siteRecord().url, std::string("https://www.example.com"));
    QCOMPARE(window.find<QLineEdit>("title")->text(), QStringLiteral("Example"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Torvane(tm) 2.04"));
    QCOMPARE(window->pageControl()->tabText(2), QStringLiteral("Submit"));
    QCOMPARE(window->pageControl()->count(), 7);
}

void MainWindowTest::startsWithoutCategories() {
    TempDir base;
    layOutBase(base);
    std::filesystem::remove(base / "data/categories.tvx");
    base.write("sites/last.tvx", kLastSite);
    // Differs from the program's own 2.04. A version check would announce it and write 2.04 over
    // it, so finding 1.00 afterwards shows that no check ran.
    base.write("data/tvversion.tvx", "[VERSION]\r\nversion=1.00\r\n");
    Window window(base.path());
    window->FormCreate();

    QCOMPARE(window.messages,
             QStringList{QStringLiteral("Category Data Missing - Please Re-Install Torvane")});
    // The engine index is there, yet the list stays empty: without categories the start-up stops
    // before it loads engines or the last site.
    QCOMPARE(rowCountOf(window.find<QListView>("ListBox1")), 0);
    QCOMPARE(window.find<QComboBox>("category")->count(), 0);
    QCOMPARE(window.find<QLineEdit>("title")->text(), QString());
    // The version check did not run either.
    QVERIFY(base.read("data/tvversion.tvx").find("1.00") != std::string::npos);
}

void MainWindowTest::startsWithoutEngineIndex() {
    TempDir base;
    layOutBase(base);
    std::filesystem::remove(base / "data/sites.tvx");
    // The custom engine must not appear either, since the list is left empty when the shipped
    // index is missing.
    base.write("data/custeng.tvx", "Aardvark Engine\r\n");
    base.write("sites/last.tvx", kLastSite);
    Window window(base.path());
    window->FormCreate();

    QCOMPARE(window.messages,
             QStringList{QStringLiteral("Search Engine Index Missing - Please Re-Install or update "
                                        "datafiles.")});
    // Categories are loaded before the engine index is looked for, so they are filled here while
    // the engines and the last site are not.
    QVERIFY(window.find<QComboBox>("category")->count() > 100);
    QCOMPARE(rowCountOf(window.find<QListView>("ListBox1")), 0);
    QCOMPARE(window.find<QLineEdit>("title")->text(), QString());
}

void MainWindowTest::announcesAnotherDataVersionOnce() {
    TempDir base;
    layOutBase(base);
    base.write("data/tvversion.tvx", "[VERSION]\r\nversion=2.10\r\n");
    {
        // The block destroys the first window before the file is read and a second start is made,
        // as between two runs of the program.
        Window window(base.path());
        window->FormCreate();
        QCOMPARE(window.messages.size(), 1);
        // Beginning and end are compared separately, which leaves the text between them free to
        // change.
        QVERIFY(window.messages[0].startsWith(
            "You are running an outdated version of Torvane.  Please visit Quillon at "));
        QVERIFY(window.messages[0].endsWith(
            " to get version 2.10.  This message will display only once."));
    }
    // The first start wrote the program's own version into the file. That is what keeps the second
    // start silent.
    QCOMPARE(IniFile(base / "data/tvversion.tvx").readString("VERSION", "version", ""),
             std::string("2.04"));
    Window again(base.path());
    again->FormCreate();
    QCOMPARE(again.messages, QStringList());
}

void MainWindowTest::closeSavesAndTheNextStartRestores() {
    TempDir base;
    layOutBase(base);
    SiteRecord site;
    // Settings without a control (set from the command line) survive the window's close.
    SettingsStore store(config_.path() / "Software/Quillon/Torvane.ini");
    store.writeString(SettingsStore::kSubkey, "RequestTimeout", "45");
    store.writeString(SettingsStore::kSubkey, "TransferDeadline", "0");
    store.writeString(SettingsStore::kSubkey, "UpdateTls", "require");
    {
        Window window(base.path());
        window->FormCreate();
        window->show();
        // Starts from the form's own record, so the fields not set here keep the values the form
        // gave them and the whole record can be compared later.
        site = window->siteRecord();
        site.url1 = "http://";
        site.url2 = "www.example.org";
        // Rebuilds url from url1 and url2. Without it the record would carry an address that
        // doesn't match its parts.
        site.updateUrl();
        site.title = "Example Org";
        site.desc = "first\r\nsecond";
        site.category = "Miscellaneous";
        site.keys[17] = "last keyword";
        site.fax = "555-0100";
        window->setSiteRecord(site);
        window.find<QLineEdit>("goldname")->setText("Pat's Promotions");
        window.find<QCheckBox>("proxycheck")->setChecked(true);
        window.find<QLineEdit>("proxyserver")->setText("127.0.0.1");
        window.find<QLineEdit>("proxyport")->setText("8888");
        window.find<QCheckBox>("htmlcheck")->setChecked(true);
        window.find<QCheckBox>("forwardcheck")->setChecked(true);
        window.find<QPlainTextEdit>("custmemo")->setPlainText("Hello\nWorld");
        // Fills the list of engines to submit to. The second start below must find that list
        // empty, as the choice belongs to one run only.
        window.find<QPushButton>("BitBtn5")->click();
        QVERIFY(!window->enginesToSubmit()->empty());
        // Closing is what saves the site, the settings and the customer message, so everything has
        // to be entered before it.
        QVERIFY(window->close());
        QCOMPARE(window.messages, QStringList());
    }
    // If closing wrote only the settings it has controls for and dropped the rest, these would be
    // lost. The "0" also shows that a zero is kept as a value of its own.
    QCOMPARE(store.load().requestTimeout, std::string("45"));
    QCOMPARE(store.load().updateTls, std::string("require"));
    QCOMPARE(store.load().transferDeadline, std::string("0"));
    // The description is kept as one line: each memo line followed by a blank.
    site.desc = "first second ";
    // Read straight from disk, so a fault in saving can be told from one in loading, which the
    // second window tests.
    QCOMPARE(ProfileStore(base.path()).readLastSite(), site);
    QCOMPARE(*readLineList(base / "sites/custmsg.tvx"),
             (std::vector<std::string>{"Hello", "World"}));

    Window again(base.path());
    again->FormCreate();
    again->show();
    QCOMPARE(again->siteRecord(), site);
    const AppSettings settings = again->settings();
    QCOMPARE(settings.goldName, std::string("Pat's Promotions"));
    QVERIFY(settings.proxy);
    // The box was ticked in the first run. Restoring it must also enable the fields that depend on
    // it, not just set the flag.
    QVERIFY(again.find<QLineEdit>("proxyserver")->isEnabled());
    QCOMPARE(settings.proxyServer, std::string("127.0.0.1"));
    // The port was typed as the text 8888 and comes back here as a number.
    QCOMPARE(again->proxyPortNumber(), 8888);
    QVERIFY(settings.autoHtml);
    // Only the HTML box was ticked, so this shows that the two options are stored apart.
    QVERIFY(!settings.autoText);
    QVERIFY(settings.pbForward);
    QCOMPARE(again.find<QPlainTextEdit>("custmemo")->toPlainText(), QStringLiteral("Hello\nWorld"));
    QVERIFY(again->enginesToSubmit()->empty());
    again->close();
    // config_ outlives this test, so the file is removed to let the later tests start without
    // stored settings.
    std::filesystem::remove(config_.path() / "Software/Quillon/Torvane.ini");
}

void MainWindowTest::firstShowSetsTheSchemeWhenThereIsNoLastSite() {
    TempDir base;
    layOutBase(base);
    Window window(base.path());
    window->FormCreate();
    // The scheme is still empty after FormCreate: it is the first show that sets it, so the two
    // calls are checked one by one.
    QCOMPARE(window->siteRecord().url1, std::string());
    window->show();
    QCOMPARE(window->siteRecord().url1, std::string("http://"));
}

void MainWindowTest::changingTabsHandsTheSiteToTheSubmitTab() {
    TempDir base;
    layOutBase(base);
    Window window(base.path());
    window->FormCreate();
    window->show();
    auto* picker = window.find<QComboBox>("sitestosubmitcb");
    auto* sites = window.find<QListWidget>("ListBox4");

    // A bare scheme is no site: nothing moves.
    window->showPage(ui::TForm1::Page::Engines);
    window->showPage(ui::TForm1::Page::Submit);
    QCOMPARE(picker->currentText(), QString());
    QCOMPARE(sites->count(), 0);

    SiteRecord site = window->siteRecord();
    site.url2 = "www.example.com";
    // The tab change hands over the joined address, so url must be rebuilt after url2 is set.
    site.updateUrl();
    window->setSiteRecord(site);
    // Moving to a tab other than Submit already puts the site into the picker.
    window->showPage(ui::TForm1::Page::Options);
    QCOMPARE(picker->currentText(), QStringLiteral("http://www.example.com"));
    window->showPage(ui::TForm1::Page::Submit);
    window->showPage(ui::TForm1::Page::SiteData);
    window->showPage(ui::TForm1::Page::Submit);
    // Submit was entered twice with the same site, but the list holds it once.
    QCOMPARE(itemsOf(sites), QStringList{"http://www.example.com"});
}

void MainWindowTest::helpOpensTheSectionOfTheFocusedControl() {
    TempDir base;
    layOutBase(base);
    Window window(base.path());
    window->FormCreate();
    // A control gets the keyboard focus only in an active window, and F1 looks for the section of
    // the focused control.
    QVERIFY(showActive(window.form.get()));

    QLineEdit* name = window.find<QLineEdit>("name");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_F1);
    QCOMPARE(window.browsed.size(), 1);
    // F1 in the name field leads to its own section of the help page. The addresses are collected
    // in browsed, so no browser opens.
    QVERIFY2(window.browsed[0].endsWith("/data/help/torvane.html#context-1060"),
             qPrintable(window.browsed[0]));
    QVERIFY(window.browsed[0].startsWith("file://"));

    window->Help2Click();
    // The menu entry opens the page from the top, hence the address ends without a section.
    QVERIFY(window.browsed[1].endsWith("/data/help/torvane.html"));
    const QString page = QString::fromUtf8(base.read("data/help/torvane.html"));
    // The address alone proves little: a browser shows the top of the page when the section is
    // missing, so the shipped page is searched for the id too.
    QVERIFY(page.contains("id=\"context-1060\""));
    for (const char* section : {"indexnow", "import", "update", "command-line"})
        QVERIFY2(page.contains(QStringLiteral("<h2 id=\"%1\">").arg(section)), section);

    // No browser to open it: F1 says where the page is.
    window->host().setBrowserSink(
        [](const QString&) { throw std::runtime_error("Couldn't launch default browser"); });
    QTest::keyClick(name, Qt::Key_F1);
    QCOMPARE(window.messages.size(), 1);
    QVERIFY2(
        window.messages[0].startsWith("Couldn't launch default browser. The help is the page "),
        qPrintable(window.messages[0]));
    QVERIFY2(window.messages[0].contains("/data/help/torvane.html; open it in any browser."),
             qPrintable(window.messages[0]));
}

void MainWindowTest::debugWindowShowsTheAnswers() {
    TempDir base;
    // Neither data files nor FormCreate are needed here, as the answers go through the host to the
    // debug window alone.
    Window window(base.path());
    // Before Debug, answers are kept nowhere.
    window->host().transferEvent(TransferEvent::Chunk, "lost");
    QVERIFY(!window->lastDebugWindow());

    window->openDebugWindow();
    ui::Tdebugfrm* debug = window->lastDebugWindow();
    QVERIFY(debug && debug->isVisible());
    QCOMPARE(debug->size(), QSize(701, 460));
    window->host().transferEvent(TransferEvent::Start, "");
    for (const char* chunk : {"<html>", "<body>ok</body>", "</html>"})
        window->host().transferEvent(TransferEvent::Chunk, chunk);
    window->host().transferEvent(TransferEvent::End, "");
    const QString rule(32, '=');
    // Start writes an empty line and a rule, each chunk takes a line of its own, and End adds DONE
    // and a second rule: seven lines for three chunks.
    QCOMPARE(debug->debuglist()->toPlainText().split('\n'),
             (QStringList{"", rule, "<html>", "<body>ok</body>", "</html>", "DONE", rule}));

    // Closed windows keep taking the answers; a second Debug opens a window of its own.
    debug->findChild<QPushButton*>("Button1")->click();
    // The button hides the window without destroying it, so debug can still be used in the lines
    // below.
    QVERIFY(!debug->isVisible());
    window->host().transferEvent(TransferEvent::Chunk, "hidden");
    QVERIFY(debug->debuglist()->toPlainText().endsWith("hidden"));
    window->openDebugWindow();
    QVERIFY(window->lastDebugWindow() != debug);
    window->host().transferEvent(TransferEvent::Chunk, "next");
    // Once a second window is open, answers go to that one only and the first keeps its text.
    QVERIFY(!debug->debuglist()->toPlainText().endsWith("next"));
    QVERIFY(window->lastDebugWindow()->debuglist()->toPlainText().endsWith("next"));
}

void MainWindowTest::windowIsFixedAtItsClientSize() {
    TempDir base;
    Window window(base.path());
    window->show();
    // The central widget is measured and not the form, whose own size can include a menu bar.
    QCOMPARE(window->centralWidget()->size(), QSize(601, 410));
    // Equal limits are what makes the window fixed: the user can't drag it to another size.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
}

void MainWindowTest::splashStaysItsTimeAndNoLonger() {
    // A quick start waits for the timer.
    QElapsedTimer clock;
    // Started before the splash is made, so the time measured can't come out shorter than the
    // splash's own 300 milliseconds.
    clock.start();
    ui::Tsplashfrm quick(300);
    QVERIFY(quick.showing());
    quick.waitUntilDone();
    QVERIFY(!quick.showing());
    QVERIFY(clock.elapsed() >= 300);

    // A start slower than the timer goes on at once.
    ui::Tsplashfrm slow(50);
    // Sleeping blocks the event loop, as a slow start does. The 50 milliseconds pass while no
    // timer event can be handled, and waitUntilDone must still return.
    QThread::msleep(200);
    // Started again so that only the wait is measured and not the sleep before it.
    clock.restart();
    slow.waitUntilDone();
    QVERIFY(!slow.showing());
    QVERIFY(clock.elapsed() < 1000);
}

void MainWindowTest::startUpMessagesAppearOverTheSplash() {
    TempDir base;
    layOutBase(base);
    // The missing file makes the start-up show one message, which is the box this test needs.
    std::filesystem::remove(base / "data/categories.tvx");
    ui::Tsplashfrm splash(0);
    splash.show();
    ui::TForm1 form(base.path()); // real message boxes, answered below
    // The answer has to be arranged before the box opens, because a modal box holds up the caller
    // until it is closed. The parent is noted before accept(), while the box is surely still
    // there, and goes into a variable of the test, which outlives the call.
    const auto answerNextBox = [](QWidget*& parent) {
        whenModal<QMessageBox>([&parent](QMessageBox* box) {
            parent = box->parentWidget();
            box->accept();
        });
    };

    QWidget* duringStartUp = nullptr;
    answerNextBox(duringStartUp);
    ui::startUp(form, splash);
    // The cast is needed because QCOMPARE wants both sides to have the same type.
    QCOMPARE(duringStartUp, static_cast<QWidget*>(&splash));

    QWidget* afterwards = nullptr;
    answerNextBox(afterwards);
    // Once the start is over, messages must belong to the main window, though the splash object
    // still exists.
    form.host().showMessage("Later");
    QCOMPARE(afterwards, static_cast<QWidget*>(&form));
}

void MainWindowTest::soundThatCannotPlayReturns() {
    TempDir base;
    // The file exists but holds no sound, while missing.wav is never written. Together they cover
    // a file that can't be opened and one that can't be decoded.
    base.write("broken.wav", "not a sound");
    ui::QtHost host;
    QElapsedTimer clock;
    clock.start();
    host.playSound((base / "missing.wav").string());
    host.playSound((base / "broken.wav").string());
    // playSound returns nothing to compare, so the test is that both calls come back without
    // throwing, within 15 seconds together.
    QVERIFY(clock.elapsed() < 15000);
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
