// The engine choice on the Engines tab.

#include "ui/UiTestSupport.h"

#include "engines/EngineSelection.h"
#include "ui/common/Text.h"
#include "ui/engines/EnginesPage.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace torvane;
using namespace torvane::test;

// Works on the two lists of the Engines tab, the available engines and the chosen ones, mostly by
// clicking the buttons between them. Each test gets a new folder and window, so no choice carries
// over.
class EnginesTabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void moveSelectedAddsEachEngineOnce();
    void selectAllTakesEveryEngineAndShowsTheSubmitTab();
    void allMajorEnginesReplacesTheChoice();
    void doubleClickRemovesAndClearEmpties();
    void focusOnTheTabsCountsTheEngines();

private:
    ConfigHome config_;
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<Window> window_;
    QListView* available_ = nullptr;
    QListView* chosen_ = nullptr;
};

void EnginesTabTest::init() {
    // The window goes before the folder it was opened on is replaced.
    window_.reset();
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
    // An engine of the user's own, in a file apart from the shipped index; it has to turn up among
    // the others in the list.
    base_->write("data/custeng.tvx", "my engine\r\n");
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
    // Both views belong to the window, so the pointers from the test before are dead by now and
    // have to be looked up again.
    available_ = window_->find<QListView>("ListBox1");
    chosen_ = window_->find<QListView>("ListBox2");
}

void EnginesTabTest::moveSelectedAddsEachEngineOnce() {
    Window& window = *window_;
    const QStringList all = itemsOf(available_);
    // The list is in the engines' one collation, the user's engine among the others.
    std::vector<std::string> sorted;
    // Copied in the order shown and not sorted here, so that the check below judges the order of
    // the list itself.
    for (const QString& name : all)
        sorted.push_back(name.toStdString());
    QVERIFY(std::is_sorted(sorted.begin(), sorted.end(), listCollationLess));
    QVERIFY(all.contains("my engine"));

    // Row 3 is picked before row 1, yet the chosen list is expected as 1, 3: it follows the list,
    // not the order of the clicks.
    selectRow(available_, 3);
    selectRow(available_, 1);
    QCOMPARE(window.find<QLabel>("label1")->text(),
             QStringLiteral("2 of %1 items are selected").arg(all.size()));
    window.find<QPushButton>("Button1")->click();
    QCOMPARE(itemsOf(chosen_), (QStringList{all[1], all[3]}));
    QCOMPARE(*window->enginesToSubmit(), ui::bytesList({all[1], all[3]}));
    QCOMPARE(window.find<QLabel>("Label3")->text(), QStringLiteral("2 Engines to be submitted"));

    available_->clearSelection();
    // Row 3 is chosen already and must not come twice, while row 2 has to land between the other
    // two instead of at the end: 1, 3 becomes 1, 2, 3.
    selectRow(available_, 2);
    selectRow(available_, 3);
    window.find<QPushButton>("Button1")->click();
    QCOMPARE(itemsOf(chosen_), (QStringList{all[1], all[2], all[3]}));
}

void EnginesTabTest::selectAllTakesEveryEngineAndShowsTheSubmitTab() {
    Window& window = *window_;
    window->showPage(ui::TForm1::Page::Engines);
    window.find<QPushButton>("Button2")->click();
    QCOMPARE(itemsOf(chosen_), itemsOf(available_));
    QCOMPARE(window->pageControl()->currentIndex(), int(ui::TForm1::Page::Submit));
    QCOMPARE(window.find<QLabel>("Label3")->text(),
             QStringLiteral("%1 Engines to be submitted").arg(rowCountOf(available_)));

    // Moving what is already chosen adds nothing.
    available_->selectAll();
    window.find<QPushButton>("Button1")->click();
    QCOMPARE(rowCountOf(chosen_), rowCountOf(available_));
}

void EnginesTabTest::allMajorEnginesReplacesTheChoice() {
    Window& window = *window_;
    window->showPage(ui::TForm1::Page::Engines);
    // A choice made beforehand, to show that the major engines take its place and are not added to
    // it.
    selectRow(available_, 0);
    window.find<QPushButton>("Button1")->click();
    window.find<QPushButton>("BitBtn5")->click();
    QCOMPARE(itemsOf(chosen_),
             (QStringList{"Alta Vista", "AOL NetFind", "Excite", "HotBot", "Infoseek", "Lycos",
                          "Magellan", "Torvane Search", "Webcrawler", "Yahoo"}));
    QCOMPARE(window.find<QLabel>("Label3")->text(), QStringLiteral("10 Engines to be submitted"));
    // Unlike Select All, this button leaves the user on the Engines page.
    QCOMPARE(window->pageControl()->currentIndex(), int(ui::TForm1::Page::Engines));
}

void EnginesTabTest::doubleClickRemovesAndClearEmpties() {
    Window& window = *window_;
    window.find<QPushButton>("BitBtn5")->click();
    // The handler is called directly and works on the current row, so that row is set first. Row 0
    // is "Alta Vista" in the sorted list of ten, which leaves 9.
    chosen_->setCurrentIndex(chosen_->model()->index(0, 0));
    window->enginesPage()->ListBox2DblClick();
    QCOMPARE(rowCountOf(chosen_), 9);
    QVERIFY(!itemsOf(chosen_).contains("Alta Vista"));

    window->setEngineButtonsEnabled(false);
    QVERIFY(!window.find<QPushButton>("Button3")->isEnabled());
    // A disabled button ignores click(), so it has to be enabled again before the list can be
    // cleared.
    window->setEngineButtonsEnabled(true);
    window.find<QPushButton>("Button3")->click();
    QCOMPARE(rowCountOf(chosen_), 0);
}

void EnginesTabTest::focusOnTheTabsCountsTheEngines() {
    Window& window = *window_;
    // Qt gives keyboard focus only within the active window, so without this wait setFocus() might
    // send no focus event and the label would keep its text.
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    window->pageControl()->tabBar()->setFocus();
    // The same label shows the number of selected rows after a selection; focus on the tabs turns
    // it back to the total.
    QCOMPARE(window.find<QLabel>("label1")->text(),
             QStringLiteral("%1 Search Engines Available").arg(rowCountOf(available_)));
}

QTEST_MAIN(EnginesTabTest)
#include "EnginesTabTest.moc"
