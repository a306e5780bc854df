// The Page Builder tab: filling from the site, the Auto-Forward setting, and Generate.

#include "ui/UiTestSupport.h"

#include "pagebuilder/EntryPage.h"
#include "pagebuilder/ModernPage.h"
#include "settings/SettingsStore.h"
#include "ui/pagebuilder/PageBuilderPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

using namespace torvane;
using namespace torvane::test;

// Opens the main window on a temporary folder and checks how the Page Builder tab fills its
// fields, guards Generate and writes the chosen file. The tests call start() themselves, after
// init() has laid out the folder, so that one of them can store settings before FormCreate() reads
// them. File dialogs are replaced by a sink whose return value is the user's answer, an empty one
// meaning Cancel. Written files are compared with the text that the page functions give for the
// same input.
class PageBuilderTabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void enteringTheTabFillsFromTheSite();
    void forwardingIsTheStoredSetting();
    void generateChecksAsksAndWrites();
    void modernFormWritesTheModernPage();

private:
    void start();

    ConfigHome config_;
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<Window> window_;
};

void PageBuilderTabTest::init() {
    // There is no cleanup() here, so the window of the previous test is still open and must go
    // before its folder is replaced.
    window_.reset();
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
}

void PageBuilderTabTest::start() {
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    // Focus changes take effect only in an active window, and the refill on entering the tab
    // depends on them.
    QVERIFY(showActive(window_->form.get()));
}

void PageBuilderTabTest::enteringTheTabFillsFromTheSite() {
    start();
    Window& window = *window_;
    window.find<QLineEdit>("title")->setText("Example Widgets");
    window.find<QLineEdit>("key1")->setText("alpha");
    window.find<QLineEdit>("key16")->setText("omega");
    window.find<QLineEdit>("key17")->setText("not used");
    auto* title = window.find<QLineEdit>("pbtitleedit");
    auto* desc = window.find<QLineEdit>("pbdescedit");
    auto* link = window.find<QLineEdit>("pburledit");
    // This is set before the tab is first entered, to show that the fill replaces title,
    // description and keys but leaves the link alone.
    link->setText("http://home.example/");

    window->showPage(ui::TForm1::Page::PageBuilder);
    QCOMPARE(title->text(), QStringLiteral("Example Widgets"));
    // In the classic form the description is filled from the site's title too, so both fields hold
    // the same text.
    QCOMPARE(desc->text(), QStringLiteral("Example Widgets"));
    QCOMPARE(window.find<QLineEdit>("pbkey1edit")->text(), QStringLiteral("alpha"));
    QCOMPARE(window.find<QLineEdit>("pbkey16edit")->text(), QStringLiteral("omega"));
    QCOMPARE(link->text(), QStringLiteral("http://home.example/"));

    // What the user typed stays while the focus moves inside the tab, and is replaced when the
    // focus comes in from outside it.
    title->setFocus();
    title->setText("typed");
    desc->setFocus();
    QCOMPARE(title->text(), QStringLiteral("typed"));
    // The tab bar lies outside the page, so the next move to the title counts as coming in; the
    // move from title to description above did not.
    window->pageControl()->tabBar()->setFocus();
    title->setFocus();
    // QTRY_COMPARE keeps the event loop turning until the text matches or time runs out, so the
    // refill may come after setFocus() has returned.
    QTRY_COMPARE(title->text(), QStringLiteral("Example Widgets"));

    window.find<QLineEdit>("title")->setText("Changed");
    // The page has to be left and entered again, since entering is what copies the changed title
    // over.
    window->showPage(ui::TForm1::Page::SiteData);
    window->showPage(ui::TForm1::Page::PageBuilder);
    QCOMPARE(title->text(), QStringLiteral("Changed"));
    QCOMPARE(desc->text(), QStringLiteral("Changed"));
}

void PageBuilderTabTest::forwardingIsTheStoredSetting() {
    AppSettings stored;
    stored.pbForward = true;
    // Saved before start(), because the check box takes its state while the window is being
    // created.
    SettingsStore().save(stored);
    start();
    auto* check = window_->find<QCheckBox>("forwardcheck");
    QVERIFY(check->isChecked());
    check->setChecked(false);
    (*window_)->FormClose();
    // A new SettingsStore reads the stored settings again, so this shows that FormClose() wrote
    // the unticked box and did not just change it in memory.
    QVERIFY(!SettingsStore().load().pbForward);
}

void PageBuilderTabTest::generateChecksAsksAndWrites() {
    start();
    Window& window = *window_;
    std::vector<FileChoice> asked;
    // The sink only notes whether every request was for saving, and the test checks that
    // afterwards, since QVERIFY cannot return from a lambda that gives a value.
    bool allSaves = true;
    std::optional<std::string> answer;
    window->host().setFileSink([&](const FileChoice& choice, bool save) {
        allSaves = allSaves && save;
        asked.push_back(choice);
        return answer;
    });
    auto* generate = window.find<QPushButton>("BitBtn7");
    window->showPage(ui::TForm1::Page::PageBuilder);

    generate->click(); // no title
    // A single space is enough to pass the title check, so the second click gets as far as the
    // link check.
    window.find<QLineEdit>("pbtitleedit")->setText(" ");
    generate->click(); // the link still reads http://
    QCOMPARE(window.messages, QStringList({"You Must Enter a Site Title.",
                                           "You Must Enter your home page, or a page this file "
                                           "will link to."}));
    // Both checks come before the file dialog, so a refused page asks for no file name.
    QVERIFY(asked.empty());

    window.find<QLineEdit>("pburledit")->setText("http://home.example/");
    generate->click(); // cancelled: no message, no file
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].title, std::string("Save Page to your Web Server"));
    QCOMPARE(asked[0].filter, std::string("HTML files|*.HTM;*.HTML"));
    QCOMPARE(asked[0].defaultExtension, std::string("HTM"));
    QCOMPARE(asked[0].initialName, std::string("siteindex.htm"));
    QVERIFY(allSaves);
    // Still the two messages from the refused clicks: cancelling adds none.
    QCOMPARE(window.messages.size(), 2);

    const std::string file = (*base_ / "siteindex.htm").string();
    answer = file;
    window.find<QLineEdit>("pnimage")->setText("logo.gif");
    generate->click();
    // Read after the click with the fields untouched, so it describes the page that was just
    // written and the file can be compared whole.
    const EntryPage page = window->pageBuilderPage()->entryPage();
    QCOMPARE(base_->read("siteindex.htm"), entryPageText(page));
    QVERIFY(base_->read("siteindex.htm").find("<img src=\"logo.gif\"") != std::string::npos);
    QCOMPARE(window.messages.last(), QString::fromStdString(entryPageWrittenMessage(file)));

    // The parent folders do not exist, so the write fails and the message has to name the path.
    answer = (*base_ / "no/such/folder/page.htm").string();
    generate->click();
    QVERIFY(window.messages.last().contains("no/such/folder"));
}

// QtTest finds tests by their declaration under private slots, so the one defined below main()
// runs as well.
QTEST_MAIN(PageBuilderTabTest)
#include "PageBuilderTabTest.moc"

void PageBuilderTabTest::modernFormWritesTheModernPage() {
    start();
    Window& window = *window_;
    window.find<QLineEdit>("title")->setText("Example Widgets");
    window->showPage(ui::TForm1::Page::PageBuilder);
    auto* desc = window.find<QLineEdit>("pbdescedit");
    auto* forward = window.find<QCheckBox>("forwardcheck");
    QVERIFY(window.find<QRadioButton>("pbclassic")->isChecked());
    QCOMPARE(desc->text(), QStringLiteral("Example Widgets"));

    // The modern page describes the site by its own description and never forwards by script.
    window.find<QRadioButton>("pbmodern")->click();
    QVERIFY(!forward->isEnabled());
    // One copy of the site's data serves both comparisons, the description shown now and the page
    // written later.
    const SiteRecord site = window->siteRecord();
    QCOMPARE(desc->text(), QString::fromStdString(modernPageDescription(site)));

    window.find<QLineEdit>("pburledit")->setText("https://home.example/");
    const std::string file = (*base_ / "index.html").string();
    // The sink accepts any request and returns this path. It holds a reference to file, which
    // therefore has to live until Generate has been clicked.
    window->host().setFileSink([&](const FileChoice&, bool) { return std::optional(file); });
    window.find<QPushButton>("BitBtn7")->click();
    QCOMPARE(base_->read("index.html"),
             modernPageText(window->pageBuilderPage()->entryPage(), site));

    // Going back to the classic form undoes both effects: forwarding can be chosen again and the
    // description is once more the site's title.
    window.find<QRadioButton>("pbclassic")->click();
    QVERIFY(forward->isEnabled());
    QCOMPARE(desc->text(), QStringLiteral("Example Widgets"));
}
