// Every tab and window shows its controls whole: no caption cut short, no control outside its
// window. With TORVANE_SCREENSHOT_DIR set, each one is also saved there as a PNG to look at.

#include "ui/UiTestSupport.h"

#include "ui/batch/BatchDialogs.h"
#include "ui/batch/ImportWindow.h"
#include "ui/common/StatusWidgets.h"
#include "ui/indexnow/IndexNowDialog.h"
#include "ui/main/AboutBox.h"
#include "ui/main/SplashWindow.h"
#include "ui/ranking/RankingPage.h"
#include "ui/reports/EmailReportDialog.h"
#include "ui/site/SiteLoadDialog.h"
#include "ui/site/SiteSaveDialog.h"
#include "ui/submit/DebugWindow.h"
#include "ui/submit/LogViewer.h"
#include "ui/submit/PauseDialog.h"
#include "ui/submit/SubmitTab.h"
#include "ui/update/DataUpdateWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

using namespace torvane;
using namespace torvane::test;

namespace {

// Does nothing unless the variable is set, so an ordinary run writes no files. QVERIFY in a helper
// returns from the helper alone: a failure here or in checkWhole is recorded, but the calling test
// goes on to its next statement.
void save(QWidget* widget, const QString& name) {
    const QByteArray dir = qgetenv("TORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // mkpath also succeeds when the directory is already there, so every call can repeat it.
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QVERIFY(widget->grab().save(QString::fromLocal8Bit(dir) + '/' + name + ".png"));
}

// The controls whose text must show whole, and the room each has for it.
void checkWhole(QWidget* top, const QString& where) {
    // The rectangle starts at 0,0 in the coordinates of top, the same system the boxes below are
    // mapped into.
    const QRect window = top->rect();
    for (QWidget* child : top->findChildren<QWidget*>()) {
        // findChildren goes through all levels and also returns dialogs parented to the form. The
        // window() test drops those, since they are windows of their own. isVisibleTo drops hidden
        // controls, among them the pages of tabs that are not current.
        if (!child->isVisibleTo(top) || child->window() != top->window())
            continue;
        // What a scroll area holds may reach past it: that is what it scrolls to.
        bool scrolled = false;
        // The contents of a scroll area sit in its viewport, so the test looks for an ancestor
        // whose parent is the scroll area. A row widget inside a viewport counts as scrolled; the
        // viewport itself and the scroll area do not, and must lie within the window.
        for (QWidget* up = child->parentWidget(); up && up != top; up = up->parentWidget())
            scrolled = scrolled || qobject_cast<QAbstractScrollArea*>(up->parentWidget());
        const QRect box(child->mapTo(top, QPoint(0, 0)), child->size());
        QVERIFY2(scrolled || window.contains(box),
                 qPrintable(where + ": " + child->objectName() + " " +
                            child->metaObject()->className() + " lies outside its window"));
        // Check boxes and push buttons are QAbstractButtons too. Line edits, combo boxes and lists
        // are tested for their place only, not for the length of their text.
        const bool hasText = qobject_cast<QLabel*>(child) ||
                             qobject_cast<QAbstractButton*>(child) ||
                             qobject_cast<QGroupBox*>(child);
        if (!hasText)
            continue;
        // A label without text has no caption to cut, for instance one that holds a picture or a
        // status not yet written.
        if (auto* label = qobject_cast<QLabel*>(child); label && label->text().isEmpty())
            continue;
        // A widget without a minimum size hint returns -1 by -1. Raising that to 0 by 0 lets it
        // pass and keeps negative sizes out of the message.
        const QSize wanted = child->minimumSizeHint().expandedTo(QSize(0, 0));
        // Both directions count: a caption given 80x13 that needs 96x13 fails with "is cut: 80x13
        // for 96x13".
        QVERIFY2(child->width() >= wanted.width() && child->height() >= wanted.height(),
                 qPrintable(QStringLiteral("%1: %2 \"%3\" is cut: %4x%5 for %6x%7")
                                .arg(where, child->metaObject()->className(),
                                     child->property("text").toString())
                                .arg(child->width())
                                .arg(child->height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
    }
}

} // namespace

// The tests share one window and run in the order of the slots, so each finds the tab, texts and
// lists the one before it left. A test that needs a certain state has to set it up itself.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots and skips them if it fails, so they can use
    // window_ without testing it for null.
    void initTestCase();
    void everyTabShowsItsControlsWhole();
    void dialogsShowTheirControlsWhole();
    void submitTabShowsEightLongAddresses();
    void pauseDialogHasItsSize();

private:
    ConfigHome config_;
    TempDir base_;
    // A pointer because the window can only be made once base_ is filled. Declared last, it is
    // destroyed first, while its directories still exist.
    std::unique_ptr<Window> window_;
};

void LayoutTest::initTestCase() {
    layOutBase(base_);
    // Has to be on disk before FormCreate, which reads the last site into the form. The checks
    // then run on filled fields.
    base_.write("sites/last.tvx", "[LastSaved]\r\nFORWARD=http://\r\nURL=www.example.com\r\n"
                                  "TITLE=Example Widgets\r\nCATEGORY=Business => General\r\n\r\n");
    window_ = std::make_unique<Window>(base_.path());
    (*window_)->FormCreate();
    (*window_)->show();
    // Sizes and positions are only settled once the window is really shown, so nothing may be
    // measured before this.
    QVERIFY(QTest::qWaitForWindowExposed(window_->form.get()));
}

void LayoutTest::everyTabShowsItsControlsWhole() {
    ui::TForm1* form = window_->form.get();
    QTabWidget* tabs = form->pageControl();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Runs the event loop for a moment so that the page change and any pending layout are done
        // before the controls are measured.
        QTest::qWait(20);
        checkWhole(tabs->widget(i), tabs->tabText(i));
        // Tab numbers in file names count from 1: index 2, the Submit tab, gives tab3-Submit.
        // tabText returns a copy, so taking out the blanks leaves the caption alone.
        save(form, QStringLiteral("tab%1-%2").arg(i + 1).arg(tabs->tabText(i).remove(' ')));
    }
    // Covers what lies outside the pages. Of the pages only the last one is still visible, and the
    // others are skipped.
    checkWhole(form, QStringLiteral("main window"));

    // The Ranking tab in the middle of a check: the longest captions a check writes, lamps lit,
    // three-digit positions.
    ui::RankingPage* ranking = form->rankingPage();
    // Indexed by engine number, so it needs at least kRankEngineCount entries, in the order of
    // RankEngineId.
    const char* longest[] = {"Checking InfoSeek results 476 to 500",
                             "Checking Yahoo results 451 to 500",
                             "Checking Alta Vista results 491 to 500",
                             "Checking NetFind results 451 to 500",
                             "Unable to rank - Try Later",
                             "No Match - See Alta Vista",
                             "Checking Hot Bot results 1 to 50",
                             "Checking HotBot results 451 to 500"};
    for (size_t i = 0; i < kRankEngineCount; ++i) {
        // The cast relies on the engine ids running from 0 without gaps.
        const auto engine = static_cast<RankEngineId>(i);
        ranking->setEngineStatus(engine, longest[i]);
        ranking->setEngineBusy(engine, i % 2 == 0);
        // Spreads the positions from 0 to 7 * 142 = 994 for the eighth engine. A step of 143 would
        // end at 1001, which is four digits.
        ranking->setEnginePosition(engine, static_cast<int>(i * 142));
    }
    // The loop over the tabs left the last one showing, and controls of a hidden page can't be
    // checked as they would appear.
    form->showPage(ui::TForm1::Page::Ranking);
    QTest::qWait(20);
    checkWhole(ranking, QStringLiteral("Ranking during a check"));
    save(form, QStringLiteral("tab6-Ranking-checking"));
}

// The dialogs are opened with show(), not exec(), so the test carries on while they are up. Those
// on the stack stay open until the function ends and go before the shared form does.
void LayoutTest::dialogsShowTheirControlsWhole() {
    ui::TForm1* form = window_->form.get();
    ui::TAboutBox about(form);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    checkWhole(&about, QStringLiteral("About"));
    save(&about, QStringLiteral("about"));

    ui::Tsitesave saveDialog(form);
    saveDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&saveDialog));
    checkWhole(&saveDialog, QStringLiteral("Save Site Profile"));
    save(&saveDialog, QStringLiteral("sitesave"));

    ui::Tsiteload loadDialog(form);
    loadDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&loadDialog));
    checkWhole(&loadDialog, QStringLiteral("Load Site Profile"));
    save(&loadDialog, QStringLiteral("siteload"));

    // The file of batch names is written before either batch dialog is made, so both find two
    // saved names.
    base_.write("sites/tvxbatch.tvx", "weekly\r\nmonthly\r\n");
    ui::Tsavebatch saveBatch(form, {"http://www.example.com/"});
    saveBatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&saveBatch));
    checkWhole(&saveBatch, QStringLiteral("Save Batch List"));
    save(&saveBatch, QStringLiteral("savebatch"));

    ui::Tloadbatch loadBatch(form);
    loadBatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&loadBatch));
    checkWhole(&loadBatch, QStringLiteral("Load Batch List"));
    save(&loadBatch, QStringLiteral("loadbatch"));

    EmailReportInputs mail;
    mail.customMessage = {"Dear owner,"};
    // Taken from the form, so the report is about the site that initTestCase put into last.tvx.
    mail.site = form->siteRecord();
    ui::Temailreport email(form->host(), form->settings(), EmailReportKind::Submission, mail, form);
    email.show();
    QVERIFY(QTest::qWaitForWindowExposed(&email));
    checkWhole(&email, QStringLiteral("E-Mail Report"));
    save(&email, QStringLiteral("emailreport"));

    ui::Tlogview viewer(form);
    viewer.setLines({"Torvane Error Log...", "=-=-=-=-", "User Skipped Engine: Excite"});
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    checkWhole(&viewer, QStringLiteral("Error Log"));
    save(&viewer, QStringLiteral("logview"));

    base_.write("batch/example-widgets.ini", "[Torvane Profile]\r\nPROFILE=Example\r\n");
    base_.write("batch/other-site.txt", "");
    // Unlike the dialogs around it, this one is made with new. close() comes last because the
    // pointer must not be used after it: a window may delete itself on closing.
    auto* autobatch = new ui::Tautobatch(form);
    autobatch->show();
    QVERIFY(QTest::qWaitForWindowExposed(autobatch));
    checkWhole(autobatch, QStringLiteral("Import and AutoRun"));
    save(autobatch, QStringLiteral("autobatch"));
    autobatch->close();

    ui::Tindexnowform indexNow(form);
    indexNow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&indexNow));
    checkWhole(&indexNow, QStringLiteral("Submit Sitemap (IndexNow)"));
    save(&indexNow, QStringLiteral("indexnowform"));
    // As after a run: the sitemap, per-POST lines, a notice and the summary.
    indexNow.findChild<QLineEdit*>("sitemapedit")->setText("https://www.example.com/sitemap.xml");
    // The controls are found by object name, so renaming one in the dialog has to be followed
    // here. The figures agree with each other: 10000 + 2417 + 12 = 12429 URLs, with two POSTs
    // received and one failed.
    indexNow.findChild<QListWidget*>("postlist")
        ->addItems(
            {"Submitted: IndexNow: 10000 URLs of www.example.com (202 Accepted)",
             "IndexNow answered 429 Too Many Requests; trying again in 30 seconds (1 of 3).",
             "Submitted: IndexNow: 2417 URLs of www.example.com (200 OK)",
             "Failed: IndexNow: 12 URLs of shop.example.com: 403 Forbidden: the key file at "
             "https://shop.example.com/5f2b0c8e9a7d4e1f8b3c6a2d9e0f1a4b.txt is missing or holds "
             "another key",
             "Summary: 2 of 3 POSTs received, 1 failed; 12429 URLs of 2 hosts."});
    // The value 3 of a range of 3 is a full bar, which in Qt's default format reads 100%, its
    // longest text.
    indexNow.findChild<QProgressBar*>("progressbar")->setRange(0, 3);
    indexNow.findChild<QProgressBar*>("progressbar")->setValue(3);
    indexNow.findChild<QProgressBar*>("progressbar")->setTextVisible(true);
    indexNow.findChild<QLabel*>("statuslabel")->setText("Not every POST was received.");
    QTest::qWait(20);
    checkWhole(&indexNow, QStringLiteral("Submit Sitemap (IndexNow), done"));
    save(&indexNow, QStringLiteral("indexnowform-done"));
    indexNow.close();

    ui::Tsplashfrm splash(0);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // The splash is held to an exact size and is not passed to checkWhole.
    QCOMPARE(splash.size(), QSize(270, 91));
    save(&splash, QStringLiteral("splash"));

    ui::Tdebugfrm debug(form);
    debug.show();
    // One answer as the window gets it: a start, its text and an end. It is sent before the check
    // so that the window is measured with text in it.
    debug.transfer(TransferEvent::Start, "");
    debug.transfer(TransferEvent::Chunk, "<html><body>Thank you for your submission</body></html>");
    debug.transfer(TransferEvent::End, "");
    QVERIFY(QTest::qWaitForWindowExposed(&debug));
    checkWhole(&debug, QStringLiteral("HTTP Responses"));
    save(&debug, QStringLiteral("debug"));

    ui::Tftpform update(form->baseDir(), form->host(), form);
    update.show();
    QVERIFY(QTest::qWaitForWindowExposed(&update));
    checkWhole(&update, QStringLiteral("Data Update"));
    save(&update, QStringLiteral("ftpform"));
    // As during an update: the heading, the file name and the counters.
    update.findChild<QLabel*>("updatinglabel")->setText("Updating Datafile:");
    update.findChild<QLabel*>("enginelabel")->setText("Northern Light.tvx");
    // checkWhole passes over hidden controls, so the label has to be shown or its long file name
    // would go unmeasured.
    update.findChild<QLabel*>("enginelabel")->show();
    update.findChild<ui::LedCounter*>("ftpled")->setValue(7);
    update.findChild<ui::LedCounter*>("ftptotalled")->setValue(24);
    QTest::qWait(20);
    checkWhole(&update, QStringLiteral("Data Update, updating"));
    save(&update, QStringLiteral("ftpform-updating"));
    // Switches the window to its debug view. The size is compared before the lists are filled, so
    // it is that of the view itself.
    update.Button7Click();
    QCOMPARE(update.size(), QSize(573, 584));
    update.findChild<QListWidget*>("lFiles")->addItems({"Alta Vista.tvx", "sites.tvx"});
    // Long trace lines don't count as cut, because a list is not one of the types whose text
    // checkWhole measures.
    update.findChild<QListWidget*>("ltrace")->addItems(
        {"Loading Winsock", "libcurl/7.88.1 OpenSSL/3.0.15: Running",
         "SERVER: 220 Torvane update server ready.", "CLIENT: USER anonymous",
         "SERVER: 331 Username ok, send password.", "CLIENT: PASS ****",
         "SERVER: 230 Login successful.", "CLIENT: NLST", "TRANSFER BEGIN.", "TRANSFER: 1834 Bytes",
         "TRANSFER END."});
    QTest::qWait(20);
    checkWhole(&update, QStringLiteral("Data Update, debug"));
    save(&update, QStringLiteral("ftpform-debug"));
}

void LayoutTest::submitTabShowsEightLongAddresses() {
    ui::TForm1* form = window_->form.get();
    form->showPage(ui::TForm1::Page::Submit);
    ui::SubmitTab* tab = form->submitTab();
    // The number is padded to two digits, 1 becoming 01, so that all nine addresses have the same
    // length.
    const auto address = [](int i) {
        // 60 characters.
        return QStringLiteral("http://www.example-widgets-%1.com/catalogue/garden/index.htm")
            .arg(i, 2, 10, QLatin1Char('0'));
    };
    // The fit below means something only for addresses of this length in a form of this width, so
    // both are pinned first.
    QCOMPARE(address(1).size(), qsizetype(60));
    QCOMPARE(form->width(), 601);
    // Entering the tab added the current site: the list holds exactly the eight.
    auto* sites = tab->findChild<QListWidget*>("ListBox4");
    auto* remove = tab->findChild<QPushButton*>("sitestosubmitRemoveb");
    // Uses the real Remove button on the first row. The loop ends only if each click takes a row
    // away.
    while (sites->count() > 0) {
        sites->setCurrentRow(0);
        remove->click();
    }
    for (int i = 1; i <= 8; ++i)
        tab->appendSite(address(i).toStdString());
    QCOMPARE(sites->count(), 8);
    auto* picker = tab->findChild<QComboBox*>("sitestosubmitcb");
    // The ninth address goes into the picker's edit line alone, so the list still holds eight.
    picker->setEditText(address(9));
    QTest::qWait(20);
    save(form, QStringLiteral("tab3-Submit-eight-sites"));

    // A scroll bar would mean that the rows or the addresses don't fit, and it would also take
    // room from the viewport.
    QVERIFY(!sites->horizontalScrollBar()->isVisible());
    QVERIFY(!sites->verticalScrollBar()->isVisible());
    // visualItemRect gives its result in viewport coordinates, so the rows are compared with the
    // viewport and not with the list's outer frame.
    const QRect shown = sites->viewport()->rect();
    for (int row = 0; row < 8; ++row) {
        const QRect item = sites->visualItemRect(sites->item(row));
        QVERIFY2(shown.contains(item), qPrintable(QStringLiteral("row %1").arg(row)));
        // The text must be narrower than its row, not just equal to it.
        QVERIFY(sites->fontMetrics().horizontalAdvance(sites->item(row)->text()) < item.width());
    }
    QVERIFY2(picker->lineEdit()->fontMetrics().horizontalAdvance(address(9)) <
                 picker->lineEdit()->width() - 4,
             "the picker cuts the address");

    // The counts keep clear of their displays, and the three status rows are evenly spaced.
    const auto rightOf = [tab](const char* caption) {
        // The label is found by its exact text, so a caption changed in the tab must be changed in
        // the calls too. The result is the x just past the label's right edge, in the tab's
        // coordinates.
        for (QLabel* label : tab->findChildren<QLabel*>())
            if (label->text() == QLatin1String(caption))
                return label->mapTo(tab, QPoint(label->width(), 0)).x();
        return -1;
    };
    const auto leftOf = [tab](const char* name) {
        QWidget* widget = tab->findChild<QWidget*>(name);
        return widget->mapTo(tab, QPoint(0, 0)).x();
    };
    // A label ending at 96 and a display starting at 100 just pass.
    QVERIFY(leftOf("ledn4") - rightOf("Success Count:") >= 4);
    QVERIFY(leftOf("ledn5") - rightOf("Faliure Count:") >= 4);
    const auto top = [tab](const char* name) {
        return tab->findChild<QWidget*>(name)->mapTo(tab, QPoint(0, 0)).y();
    };
    // Compares the two gaps and not fixed places: tops at 20, 44 and 68 give 24 both times.
    QCOMPARE(top("beingsubmittedl") - top("statusl"),
             top("currentenginel") - top("beingsubmittedl"));
    checkWhole(tab, QStringLiteral("Submit with eight sites"));
}

void LayoutTest::pauseDialogHasItsSize() {
    ui::TPause pause(window_->form.get());
    pause.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pause));
    save(&pause, QStringLiteral("pause"));
    QCOMPARE(pause.size(), QSize(193, 81));
    checkWhole(&pause, QStringLiteral("Paused"));
    // The text shows whole in the room the dialog leaves it.
    auto* text = pause.findChild<QLabel*>("Label1");
    // The height a wrapped text needs depends on the width it gets. checkWhole only looks at the
    // minimum size hint, which does not go by the label's present width, so this is tested
    // separately.
    QVERIFY(text->heightForWidth(text->width()) <= text->height());
}

// Makes the QApplication that widgets need before the tests run. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
