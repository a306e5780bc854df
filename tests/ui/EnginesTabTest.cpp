// The engine choice on the Engines tab.

#include "UiTestSupport.h"

#include "engines/EngineSelection.h"
#include "ui/EnginesPage.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace torvane;
using namespace torvane::test;

namespace {

// The texts in row order, so comparisons check the order as well as the content.
QStringList entries(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

} // namespace

// Drives a real main window through its named controls. Qt Test calls `init` before each test
// function, so each starts with a new base folder and a new window, and no choice of engines
// carries over.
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
    // Sets the configuration folder when the test object is made, before the first window exists.
    // All the tests share it.
    ConfigHome config_;
    // Declared before the window, so the window is destroyed first and its folder is still there
    // at that time.
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<Window> window_;
    // Both lists belong to the window; `init` looks them up again for each new one.
    QListWidget* available_ = nullptr;
    QListWidget* chosen_ = nullptr;
};

void EnginesTabTest::init() {
    // The old window goes before the folder it was opened on.
    window_.reset();
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
    // Written before the window is made, so that the engine is there when the lists are filled.
    base_->write("data/custeng.tvx", "my engine\r\n");
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
    available_ = window_->find<QListWidget>("ListBox1");
    chosen_ = window_->find<QListWidget>("ListBox2");
}

void EnginesTabTest::moveSelectedAddsEachEngineOnce() {
    // `window.find` is the helper's own lookup, while `window->` reaches the form itself.
    Window& window = *window_;
    const QStringList all = entries(available_);
    // The list is in the engines' one collation, the user's engine among the others.
    std::vector<std::string> sorted;
    for (const QString& name : all)
        sorted.push_back(name.toStdString());
    QVERIFY(std::is_sorted(sorted.begin(), sorted.end(), listCollationLess));
    QVERIFY(all.contains("my engine"));

    // Selected in reverse, 3 before 1, to show that the chosen list follows the list's order and
    // not the order of the clicks.
    available_->item(3)->setSelected(true);
    available_->item(1)->setSelected(true);
    QCOMPARE(window.find<QLabel>("label1")->text(),
             QStringLiteral("2 of %1 items are selected").arg(all.size()));
    window.find<QPushButton>("Button1")->click();
    QCOMPARE(entries(chosen_), (QStringList{all[1], all[3]}));
    QCOMPARE(window->enginesToSubmit(), (QStringList{all[1], all[3]}));
    QCOMPARE(window.find<QLabel>("Label3")->text(), QStringLiteral("2 Engines to be submitted"));

    // Row 3 is already chosen and row 2 is new: the result must hold 3 once, with 2 placed between
    // 1 and 3 and not appended.
    available_->clearSelection();
    available_->item(2)->setSelected(true);
    available_->item(3)->setSelected(true);
    window.find<QPushButton>("Button1")->click();
    QCOMPARE(entries(chosen_), (QStringList{all[1], all[2], all[3]}));
}

void EnginesTabTest::selectAllTakesEveryEngineAndShowsTheSubmitTab() {
    Window& window = *window_;
    // Starts on the Engines tab, so that ending on Submit proves the button changed it.
    window->showPage(ui::TForm1::Page::Engines);
    window.find<QPushButton>("Button2")->click();
    QCOMPARE(entries(chosen_), entries(available_));
    QCOMPARE(window->pageControl()->currentIndex(), int(ui::TForm1::Page::Submit));
    QCOMPARE(window.find<QLabel>("Label3")->text(),
             QStringLiteral("%1 Engines to be submitted").arg(available_->count()));

    // Moving what is already chosen adds nothing.
    available_->selectAll();
    window.find<QPushButton>("Button1")->click();
    QCOMPARE(chosen_->count(), available_->count());
}

void EnginesTabTest::allMajorEnginesReplacesTheChoice() {
    Window& window = *window_;
    window->showPage(ui::TForm1::Page::Engines);
    // One engine is chosen first, so the button has an existing choice to replace.
    available_->item(0)->setSelected(true);
    window.find<QPushButton>("Button1")->click();
    window.find<QPushButton>("BitBtn5")->click();
    // The whole list is compared, so a leftover or a repeat would fail. The order ignores case: by
    // bytes "AOL NetFind" would come before "Alta Vista", as capital O sorts before small l.
    QCOMPARE(entries(chosen_),
             (QStringList{"Alta Vista", "AOL NetFind", "Excite", "HotBot", "Infoseek", "Lycos",
                          "Magellan", "Torvane Search", "Webcrawler", "Yahoo"}));
    QCOMPARE(window.find<QLabel>("Label3")->text(), QStringLiteral("10 Engines to be submitted"));
    // Unlike Button2, this button leaves the Engines tab in front.
    QCOMPARE(window->pageControl()->currentIndex(), int(ui::TForm1::Page::Engines));
}

void EnginesTabTest::doubleClickRemovesAndClearEmpties() {
    Window& window = *window_;
    window.find<QPushButton>("BitBtn5")->click();
    // The handler is called directly, without a mouse event, so the row is made current by hand.
    // Row 0 of the ten major engines is "Alta Vista", which leaves 9.
    chosen_->setCurrentRow(0);
    window->enginesPage()->ListBox2DblClick();
    QCOMPARE(chosen_->count(), 9);
    QVERIFY(!entries(chosen_).contains("Alta Vista"));

    window->setEngineButtonsEnabled(false);
    QVERIFY(!window.find<QPushButton>("Button3")->isEnabled());
    // Enabled again before the click, because `click` does nothing on a disabled button.
    window->setEngineButtonsEnabled(true);
    window.find<QPushButton>("Button3")->click();
    QCOMPARE(chosen_->count(), 0);
}

void EnginesTabTest::focusOnTheTabsCountsTheEngines() {
    Window& window = *window_;
    // A widget gets the keyboard focus only in the active window; without this wait `setFocus`
    // might have no effect yet when the label is read.
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    window->pageControl()->tabBar()->setFocus();
    QCOMPARE(window.find<QLabel>("label1")->text(),
             QStringLiteral("%1 Search Engines Available").arg(available_->count()));
}

QTEST_MAIN(EnginesTabTest)
#include "EnginesTabTest.moc"
