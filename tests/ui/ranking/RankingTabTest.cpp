// The Ranking and Search tabs over the real main window: a rank check against loopback engines,
// closing the window during a check, the report buttons and the mail, and the listing check.

#include "ui/UiTestSupport.h"

#include "history/RankHistory.h"
#include "ranking/RankTestSupport.h"
#include "settings/SettingsStore.h"
#include "support/TinyproxyFixture.h"
#include "ui/common/SimpleComboBox.h"
#include "ui/common/StatusWidgets.h"
#include "ui/common/Text.h"
#include "ui/options/OptionsPage.h"
#include "ui/ranking/RankHistoryWindow.h"
#include "ui/ranking/RankingPage.h"
#include "ui/ranking/SearchPage.h"
#include "ui/reports/EmailReportDialog.h"
#include "ui/submit/DebugWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace torvane;
using namespace torvane::test;
using Id = RankEngineId;
using ui::LedCounter;
using ui::StatusLamp;

namespace {

// Runs `step` every few milliseconds while the event loop turns (inside the check's message
// points too) until it returns true.
void whileRunning(QObject* owner, std::function<bool()> step) {
    // Call this before the click that starts a check. That click does not return until the check
    // is over, so whatever should happen meanwhile has to be waiting on a timer.
    auto* timer = new QTimer(owner);
    // The lambda keeps its own copy of step, but variables that step captured by reference must
    // live as long as the timer runs. Passing owner as context ends the connection when the owner
    // is destroyed.
    QObject::connect(timer, &QTimer::timeout, owner, [timer, step] {
        if (step()) {
            timer->stop();
            // The timer is still emitting its signal at this point, so it is deleted later by the
            // event loop and not on the spot.
            timer->deleteLater();
        }
    });
    timer->start(5);
}

} // namespace

// Runs the Ranking and Search tabs against an HTTP server on the local machine, with answers
// queued or set by path before a check starts. init() prepares the folder, the server, the host
// names and default settings, but not the window: a test first adds its own files, settings or
// answers where start-up has to see them, then calls openWindow(). A click on the rank button
// returns only when the check has ended, so steps meant to happen during it go through
// whileRunning(). Results are read from the labels, lamps and counters, and from the requests that
// reached the server.
class RankingTabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rankSiteShowsPositionsAndCannotBeStartedTwice();
    void closingTheWindowAbandonsTheCheck();
    void theCheckKeepsTheStartUpProxy();
    void siteListDropsDownFromTheSavedAddresses();
    void reportsAndMailTakeTheTabAsItStands();
    void searchTabOpensTheEnginesOwnSearch();
    void searchTabStartsWithNoEngineWhenStartUpStopsEarly();
    void definedEnginesFollowTheEightWithTheirOutcome();
    void historyWindowShowsTheStoredResultsAndTheirChart();

private:
    // Looks a widget up by object name in the open window, so openWindow() must have run first.
    template <typename T> T* control(const char* name) const { return window_->find<T>(name); }
    QCheckBox* box(const char* name) const { return control<QCheckBox>(name); }
    void openWindow();

    ConfigHome config_;
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<RankEngines> engines_;
    std::unique_ptr<Window> window_;
};

void RankingTabTest::init() {
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
    server_ = std::make_unique<HttpTestServer>();
    engines_ = std::make_unique<RankEngines>(*server_);
    engines_->writeHosts(*base_);
    // write() replaces the file, so the host names just written by writeHosts() are read back and
    // the search section is added behind them. Its two names turn up again in the addresses the
    // Search tab opens.
    base_->write("data/hosts.tvx", base_->read("data/hosts.tvx") +
                                       "[Search]\r\nInfoSeek=is.test\r\nExcite=ex.test\r\n");
    // config_ is shared by all the tests in the class, so the defaults are stored again here;
    // otherwise a proxy or key saved by one test would reach the next.
    SettingsStore().save(AppSettings{});
}

void RankingTabTest::openWindow() {
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
}

void RankingTabTest::cleanup() {
    // Taken down from user to used: the window first, then the engines that were built on the
    // server, then the server and the folder.
    window_.reset();
    engines_.reset();
    server_.reset();
    base_.reset();
}

void RankingTabTest::rankSiteShowsPositionsAndCannotBeStartedTwice() {
    openWindow();
    (*window_)->openDebugWindow();
    // Yahoo is read in pages of 50. The first has no hit and the second has one at place 7, so the
    // position is 50 + 7 = 57. The depth of 100 set below allows exactly these two pages.
    engines_->queue(Id::Yahoo, page(resultPage(Id::Yahoo, 50)));
    engines_->queue(Id::Yahoo, page(resultPage(Id::Yahoo, 50, 7)));
    TestAnswer slowLycos = page(resultPage(Id::Lycos, 50, 3));
    // An extra first piece followed by a pause of 300 ms holds Lycos's page open long enough for
    // the 5 ms timer to look at the window in between.
    slowLycos.pieces.insert(slowLycos.pieces.begin(), "<html>");
    slowLycos.pieceDelay = std::chrono::milliseconds(300);
    engines_->queue(Id::Lycos, slowLycos);
    control<QComboBox>("sitetorankedit")->setEditText(QString::fromLatin1(kRankedSite));
    control<QLineEdit>("keyphraseedit")->setText("red shoes");
    control<QComboBox>("depthedit")->setEditText("100");
    box("yhcb")->setChecked(true);
    box("lycb")->setChecked(true);
    control<LedCounter>("avdigit")->setValue(12); // from an earlier check; Alta Vista not ticked

    // While Lycos's page comes in, the button is off and a click on it starts nothing.
    auto* rank = control<QPushButton>("rankbtn");
    bool sawItOff = false;
    QStringList lampsWhileBusy;
    whileRunning(window_->form.get(), [&] {
        // Yahoo comes first, so the step waits for the lamp of Lycos, which is lit only while that
        // engine is being asked.
        if (!control<StatusLamp>("lyled")->isLit())
            return false;
        lampsWhileBusy << box("lycb")->text();
        sawItOff = !rank->isEnabled();
        // Qt ignores click() on a disabled button. If the button were still on, this would start a
        // second check from inside the first.
        rank->click();
        return true;
    });
    rank->click();

    // The flag starts out false, so this also fails if the timer's step did not get to run during
    // the check.
    QVERIFY(sawItOff);
    QCOMPARE(lampsWhileBusy, QStringList{"Checking Lycos results 1 to 50"});
    QVERIFY(rank->isEnabled());
    // The blanks in the phrase are turned into plus signs in the field itself, so the user sees
    // the change.
    QCOMPARE(control<QLineEdit>("keyphraseedit")->text(), QStringLiteral("red+shoes"));
    QCOMPARE(box("yhcb")->text(), QStringLiteral("Checked Yahoo"));
    // The counter shows three places, so 57 appears with a blank in front.
    QCOMPARE(control<LedCounter>("yhdigit")->shownText(), QStringLiteral(" 57"));
    QCOMPARE(box("lycb")->text(), QStringLiteral("Checked Lycos"));
    QCOMPARE(control<LedCounter>("lydigit")->value(), 3);
    QVERIFY(!control<StatusLamp>("yhled")->isLit() && !control<StatusLamp>("lyled")->isLit());
    QCOMPARE(box("avcb")->text(), QStringLiteral("Check Alta Vista"));
    // An engine that is not ticked keeps its earlier position and label; starting a check does not
    // reset it.
    QCOMPARE(control<LedCounter>("avdigit")->value(), 12);
    // The hit at place 3 on the first page ends the search for Lycos, so one request is enough
    // although the depth allows two.
    QCOMPARE(engines_->targets(Id::Lycos).size(), size_t(1));
    QCOMPARE(window_->messages, QStringList());
    // The check's pages stay out of the HTTP responses window, which shows the submissions.
    QCOMPARE((*window_)->lastDebugWindow()->debuglist()->toPlainText(), QString());
}

void RankingTabTest::closingTheWindowAbandonsTheCheck() {
    openWindow();
    TestAnswer slow;
    slow.pieces = {"<html>", "</html>"};
    // The pause of ten seconds is far longer than the one second allowed below, so a quick return
    // can only come from the closing and not from the answer arriving.
    slow.pieceDelay = std::chrono::seconds(10);
    engines_->queue(Id::InfoSeek, slow);
    box("iscb")->setChecked(true);
    // A second engine is ticked to show that closing stops the whole check: its label must still
    // read as it did before its turn.
    box("wccb")->setChecked(true);
    whileRunning(window_->form.get(), [&] {
        // Waits for the request to reach the server, so the window closes in the middle of an
        // answer and not before the check has begun.
        if (server_->requests().empty())
            return false;
        (*window_)->close();
        return true;
    });
    QElapsedTimer clock;
    // Started before the click, because the click lasts as long as the check does.
    clock.start();
    control<QPushButton>("rankbtn")->click();

    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // window_ still owns the closed window, so its page and labels can be read after close().
    QVERIFY(!(*window_)->rankingPage()->running());
    QCOMPARE(box("iscb")->text(), QStringLiteral("Unable to rank - Try Later"));
    QCOMPARE(box("wccb")->text(), QStringLiteral("Check Web Crawler"));
    QCOMPARE(window_->messages, QStringList());
}

void RankingTabTest::theCheckKeepsTheStartUpProxy() {
    if (!TinyproxyFixture::available())
        QSKIP("tinyproxy is not installed");
    TinyproxyFixture proxy;
    AppSettings settings;
    settings.proxy = true;
    settings.proxyServer = proxy.host();
    settings.proxyPort = std::to_string(proxy.port());
    // Stored over the defaults from init() and before openWindow(), because the check uses the
    // proxy that was set at start-up.
    SettingsStore().save(settings);
    openWindow();
    // Later edits of the proxy fields reach only the submissions.
    (*window_)->optionsPage()->findChild<QLineEdit*>("proxyserver")->setText("127.0.0.2");
    box("lycb")->setChecked(true);

    control<QPushButton>("rankbtn")->click();

    QCOMPARE(box("lycb")->text(), QStringLiteral("Checked Lycos"));
    const auto requests = server_->requests();
    QCOMPARE(requests.size(), size_t(1));
    // The Via header is added by the proxy, so finding its name shows that the request went
    // through tinyproxy although the field now holds another address.
    QVERIFY(requests[0].header("Via").find(TinyproxyFixture::viaName) != std::string::npos);
}

void RankingTabTest::siteListDropsDownFromTheSavedAddresses() {
    openWindow();
    auto* site = control<QComboBox>("sitetorankedit");
    site->addItem("kept.example");
    // This text matches no entry of the list, so it would be lost if reloading the list also set
    // the edit field.
    site->setEditText("typed.example");
    (*window_)->rankingPage()->sitetorankeditDropDown();
    QCOMPARE(site->count(), 1); // no address list yet: the list stays

    base_->write("sites/tvxurls.tvx", "http://a.example/\r\nhttp://b.example/\r\n");
    // Opening the list reloads it: the two saved addresses replace kept.example, giving 2 entries
    // and not 3, while the typed text stays.
    site->showPopup();
    site->hidePopup();
    QCOMPARE(site->count(), 2);
    QCOMPARE(site->itemText(1), QStringLiteral("http://b.example/"));
    QCOMPARE(site->currentText(), QStringLiteral("typed.example"));
}

void RankingTabTest::reportsAndMailTakeTheTabAsItStands() {
    openWindow();
    auto* options = (*window_)->optionsPage();
    options->findChild<QLineEdit*>("goldname")->setText("Acme");
    control<QComboBox>("sitetorankedit")->setEditText("www.acme.example");
    control<QLineEdit>("keyphraseedit")->setText("blue+widgets");
    control<QComboBox>("depthedit")->setEditText("900");
    // No check is run in this test. The tick and the counter are set by hand, and the reports must
    // take them from the tab as they are.
    box("hbcb")->setChecked(true);
    control<LedCounter>("hbdigit")->setValue(42);

    std::vector<FileChoice> asked;
    std::optional<std::string> answer = (base_->path() / "rank.txt").string();
    (*window_)->host().setFileSink([&](const FileChoice& choice, bool save) {
        asked.push_back(choice);
        // The current value of answer is returned for saving only; a request to open a file would
        // be treated as cancelled.
        return save ? answer : std::nullopt;
    });
    control<QPushButton>("ranktextbtn")->click();
    answer = (base_->path() / "rank.htm").string();
    control<QPushButton>("rankhtmlbtn")->click();
    answer.reset();
    control<QPushButton>("ranktextbtn")->click(); // cancelled: nothing written, nothing said

    // Gathers the four texts of a request in one list, so that a single comparison covers them and
    // a failure shows which one differs.
    const auto fields = [](const FileChoice& c) {
        return QStringList{ui::qs(c.title), ui::qs(c.filter), ui::qs(c.defaultExtension),
                           ui::qs(c.initialName)};
    };
    // Three requests but only two messages below: the third dialog was cancelled.
    QCOMPARE(asked.size(), size_t(3));
    QCOMPARE(fields(asked[0]), (QStringList{"Save Torvane Report as TEXT", "Text files|*.TXT",
                                            "TXT", "vuvozev.txt"}));
    QCOMPARE(fields(asked[1]), (QStringList{"Save VuvOzev Report as HTML",
                                            "HTML files|*.HTM;*.HTML", "HTM", "vuvozev.htm"}));
    QCOMPARE(window_->messages,
             (QStringList{"Your Text report has been saved", "Your HTML report has been saved"}));
    const std::string text = base_->read("rank.txt");
    QVERIFY(text.find("Acme Site Ranking Report\r\n") != std::string::npos);
    QVERIFY(text.find("Searched in top      : 900 Results\r\n") != std::string::npos);
    // The text report spells this engine HotBot, while the HTML report below uses the label from
    // the tab, Hot Bot.
    QVERIFY(text.find("\r\nHotBot                42\r\n\r\n") != std::string::npos);
    QVERIFY(base_->read("rank.htm").find(">Hot Bot</font>") != std::string::npos);

    // EMAIL Report: the settings check first, then the ranking body in the dialog.
    window_->messages.clear();
    // With the server field empty the button has to stop at the message, and no dialog opens.
    options->findChild<QLineEdit*>("smtpserv")->clear();
    control<QPushButton>("rankemailbtn")->click();
    QCOMPARE(window_->messages, QStringList{"You must specify an SMTP server on the options tab "
                                            "before you can use EMAIL reports"});
    options->findChild<QLineEdit*>("smtpserv")->setText("127.0.0.1");
    options->findChild<QLineEdit*>("fromaddr")->setText("owner@acme.example");
    QString body;
    // Set up before the click, since the modal dialog keeps the click from returning until it is
    // closed.
    whenModal<ui::Temailreport>([&](ui::Temailreport* dialog) {
        // The text is copied out because the dialog is closed on the next line and the checks come
        // after that.
        body = dialog->body()->toPlainText();
        dialog->closeButton()->click();
    });
    control<QPushButton>("rankemailbtn")->click();
    // The mail has its own heading, "Website Ranking Report" where the file says "Site Ranking
    // Report", and the lines read from the text box end in a bare newline.
    QVERIFY2(body.contains("Acme Website Ranking Report\n") &&
                 body.contains("\nHotBot                42\n") &&
                 body.contains("Using Keywords       : blue+widgets\n"),
             qPrintable(body));
}

void RankingTabTest::searchTabOpensTheEnginesOwnSearch() {
    openWindow();
    auto* search = control<ui::SimpleComboBox>("search");
    // InfoSeek is chosen from the start, which is why the first search below goes to its address
    // without a radio button being ticked.
    QVERIFY(control<QRadioButton>("isradio")->isChecked());
    QCOMPARE(control<QRadioButton>("hbradio")->text(), QStringLiteral("Hot Bot"));

    // The address list comes in on every change of tab and when the focus enters the tab.
    base_->write("sites/tvxurls.tvx", "http://a.example/\r\n");
    (*window_)->showPage(ui::TForm1::Page::Search);
    QCOMPARE(search->items(), QStringList{"http://a.example/"});
    base_->write("sites/tvxurls.tvx", "http://a.example/\r\nhttp://b.example/\r\n");
    (*window_)->activateWindow();
    // Without an active window the focus steps that follow would not send the events that reload
    // the list.
    QVERIFY(QTest::qWaitForWindowActive(window_->form.get()));
    (*window_)->pageControl()->tabBar()->setFocus();
    control<QRadioButton>("avradio")->setFocus(); // from the tab bar into the tab
    QCOMPARE(search->items().size(), 2);
    // The file now holds one address, so a reload would bring the count down to 1; staying at 2
    // shows that none took place.
    base_->write("sites/tvxurls.tvx", "http://c.example/\r\n");
    search->lineEdit()->setFocus(); // within the tab: no reload
    QCOMPARE(search->items().size(), 2);
    // Focus alone does not tick a radio button, so InfoSeek is still the chosen engine although
    // the focus was on avradio earlier.
    control<QRadioButton>("isradio")->setFocus();

    // The double blank and the ampersand are there to show that the text goes into the address
    // exactly as typed.
    search->setText("red  shoes & socks");
    control<QPushButton>("BitBtn11")->click();
    control<QRadioButton>("exciteradio")->setChecked(true);
    control<QPushButton>("BitBtn11")->click();
    // An empty search text still opens the engine's page, with nothing after the last equals sign.
    search->setText("");
    control<QPushButton>("BitBtn11")->click();
    QCOMPARE(window_->browsed,
             (QStringList{"http://is.test/Titles?col=WW&qt=url%3Ared  shoes & socks&lk=ip-noframes",
                          "http://ex.test/search.gw?trace=a&search=red  shoes & socks",
                          "http://ex.test/search.gw?trace=a&search="}));
}

void RankingTabTest::searchTabStartsWithNoEngineWhenStartUpStopsEarly() {
    // Removed after init() and before the window opens, so that start-up stops before an engine
    // has been chosen on the Search tab.
    std::filesystem::remove(base_->path() / "data/sites.tvx");
    openWindow();
    QVERIFY(!(*window_)->searchPage()->chosenEngine());
    // With no engine chosen there is no address to build, so the button opens nothing.
    control<QPushButton>("BitBtn11")->click();
    QCOMPARE(window_->browsed, QStringList());
}

void RankingTabTest::definedEnginesFollowTheEightWithTheirOutcome() {
    // The definitions are written before openWindow(), which makes the check boxes from them, and
    // they point at the local server.
    writeShippedDefinition(*base_, "Brave", server_->url(""));
    writeShippedDefinition(*base_, "SearXNG", server_->url(""));
    AppSettings settings;
    // Only Brave gets what it needs. SearXNG's instance setting stays empty, which produces the
    // "could not check" outcome below.
    settings.braveSearchKey = "token";
    SettingsStore().save(settings);
    // The answer belongs to a path and holds 20 results with the ranked site at place 7, the
    // number expected in Brave's counter.
    server_->answer("/res/v1/web/search", jsonPage("/web/results", "url", 20, 7));
    openWindow();
    auto* tabs = window_->form->findChild<QTabWidget*>();
    tabs->setCurrentWidget(window_->form->findChild<QWidget*>("TabSheet5"));

    QCOMPARE(box("rankcb_Brave")->text(), QStringLiteral("Check Brave Search"));
    QCOMPARE(box("rankcb_SearXNG")->text(), QStringLiteral("Check SearXNG"));
    control<QComboBox>("sitetorankedit")->setEditText(QString::fromLatin1(kRankedSite));
    control<QLineEdit>("keyphraseedit")->setText("red shoes");
    box("rankcb_Brave")->setChecked(true);
    box("rankcb_SearXNG")->setChecked(true);
    control<QPushButton>("rankbtn")->click();

    QCOMPARE(box("rankcb_Brave")->text(), QStringLiteral("Checked Brave Search"));
    QCOMPARE(control<LedCounter>("rankdigit_Brave")->value(), 7);
    QVERIFY(box("rankcb_SearXNG")
                ->text()
                .startsWith("SearXNG: could not check - the setting SearXNGInstance is empty"));
    // The counter reads 0 here although nothing was looked up, so the label and the result's kind
    // are what tell this apart from a site that was not found.
    QCOMPARE(control<LedCounter>("rankdigit_SearXNG")->value(), 0);
    const RankResult result = window_->form->findChild<ui::RankingPage*>()->rankResult();
    QCOMPARE(result.defined.size(), size_t(3)); // SerpApi too, shipped
    // Index 1 is SearXNG, which follows Brave; SerpApi is counted in the list even though it was
    // not ticked.
    QVERIFY(result.defined[1].kind == EngineRankResult::Kind::CouldNotCheck);
    if (const QByteArray shots = qgetenv("TORVANE_SCREENSHOTS"); !shots.isEmpty())
        window_->form->grab().save(QString::fromLocal8Bit(shots) + "/ranking-tab.png");
}

void RankingTabTest::historyWindowShowsTheStoredResultsAndTheirChart() {
    // Three earlier checks, then one made on the tab.
    {
        // The inner block closes this history before the window's own check adds to the same file.
        RankHistory history(RankHistory::fileIn(base_->path()));
        using K = EngineRankResult::Kind;
        // Listed in order of time, which is the order the table rows are checked in. The position
        // is 0 where no place was found.
        const std::tuple<const char*, const char*, K, int> earlier[] = {
            {"2026-12-01T09:00:00Z", "Brave", K::Found, 14},
            {"2026-12-01T09:00:00Z", "SerpApi", K::Found, 22},
            {"2026-12-05T09:00:00Z", "Brave", K::Found, 11},
            {"2026-12-05T09:00:00Z", "SerpApi", K::CouldNotCheck, 0},
            {"2026-12-10T09:00:00Z", "Brave", K::NotFound, 0},
            {"2026-12-10T09:00:00Z", "SerpApi", K::Found, 9},
        };
        // All six records share the site, the phrase and the depth of 200; only those that could
        // not be checked carry a reason.
        for (const auto& [time, engine, kind, position] : earlier)
            history.add({time, kRankedSite, "red shoes", engine, 200, kind, position,
                         kind == K::CouldNotCheck ? "429 Too Many Requests" : ""});
    }
    writeShippedDefinition(*base_, "Brave", server_->url(""));
    AppSettings settings;
    settings.braveSearchKey = "token";
    SettingsStore().save(settings);
    server_->answer("/res/v1/web/search", jsonPage("/web/results", "url", 20, 7));
    openWindow();
    control<QComboBox>("sitetorankedit")->setEditText(QString::fromLatin1(kRankedSite));
    control<QLineEdit>("keyphraseedit")->setText("red shoes");
    box("rankcb_Brave")->setChecked(true);
    control<QPushButton>("rankbtn")->click();

    // The phrase is given with a plus sign while the earlier records hold it with a blank. All
    // seven rows must appear, so both spellings count as the same phrase.
    ui::Trankhistory window(base_->path(), kRankedSite, "red+shoes");
    window.show();
    QTableWidget* table = window.table();
    // Six stored records and the one just made give 7 rows, oldest first, so the new one is row 6
    // with Brave at position 7.
    QCOMPARE(table->rowCount(), 7);
    QCOMPARE(table->item(6, 3)->text(), QStringLiteral("Brave"));
    QCOMPARE(table->item(6, 4)->text(), QStringLiteral("7"));
    // Rows count from 0: row 3 is the fourth record, SerpApi's failed check with its reason, and
    // row 4 is Brave's check that found nothing within the depth of 200.
    QCOMPARE(table->item(3, 4)->text(), QStringLiteral("could not check: 429 Too Many Requests"));
    QCOMPARE(table->item(4, 4)->text(), QStringLiteral("not in the first 200"));
    // The result column shows at the window's first size, a long site or phrase cut short.
    QCoreApplication::processEvents();
    // At least 120 pixels of the result column must lie inside the visible part of the table
    // without scrolling.
    QVERIFY2(table->columnViewportPosition(4) + 120 <= table->viewport()->width(),
             qPrintable(QString::number(table->columnViewportPosition(4))));
    QCOMPARE(table->item(3, 4)->toolTip(), table->item(3, 4)->text());
    QVERIFY(window.chart()->renderer()->isValid());
    QVERIFY(window.chartSvg().find("data-engine=\"SerpApi\"") != std::string::npos);

    // Filtered by engine, as `rank history --engine` filters.
    window.findChild<QLineEdit*>("histengine")->setText("serpapi");
    // Setting the text does not refresh the rows here, so showRows() is called. The name matches
    // without regard to case, and leaves SerpApi's three earlier records, as the new check asked
    // Brave alone.
    window.showRows();
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(window.chartSvg().find("data-engine=\"Brave\"") == std::string::npos);
    // The filter is taken off again so that the picture below shows every row and both engines in
    // the chart.
    window.findChild<QLineEdit*>("histengine")->clear();
    window.showRows();
    if (const QByteArray shots = qgetenv("TORVANE_SCREENSHOTS"); !shots.isEmpty())
        window.grab().save(QString::fromLocal8Bit(shots) + "/history-window.png");
}

QTEST_MAIN(RankingTabTest)
#include "RankingTabTest.moc"
