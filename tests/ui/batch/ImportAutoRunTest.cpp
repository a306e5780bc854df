// Import and AutoRun: the window from the File menu, its file list, and saving, deleting and
// submitting the files of the batch folder, the run going to a loopback HTTP server.

#include "ui/UiTestSupport.h"

#include "engines/EngineSelection.h"
#include "site/ProfileStore.h"
#include "support/HttpTestServer.h"
#include "ui/batch/ImportWindow.h"
#include "ui/common/Text.h"
#include "ui/engines/EnginesPage.h"
#include "ui/submit/SubmitTab.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <map>

using namespace torvane;
using namespace torvane::test;

namespace {

// One value of a form body ("name=value&name=value&").
std::string formValue(const std::string& body, const std::string& name) {
    // The leading "&" gives the first field the same left edge as the others, so a search for
    // "&url=" cannot match the tail of a longer name such as "myurl=".
    const std::string fields = "&" + body;
    size_t at = fields.find("&" + name + "=");
    if (at == std::string::npos)
        return "";
    // Skips the name with the "&" before it and the "=" after it: for "url" found at 0 the value
    // begins at 5. When no "&" follows, find gives npos, and npos - at is still more than what is
    // left, so substr takes the rest. The value is returned still percent-encoded.
    at += name.size() + 2;
    return fields.substr(at, fields.find('&', at) - at);
}

std::string importFile(const std::string& profile, const std::string& host,
                       const std::string& title) {
    std::string text = "[Torvane Profile]\r\n";
    // An empty profile leaves the PROFILE line out altogether instead of writing it without a
    // value; z.site is made this way.
    if (!profile.empty())
        text += "PROFILE=" + profile + "\r\n";
    return text + "FORWARD=http://\r\nURL=" + host + "/\r\nTITLE=" + title + "\r\n";
}

} // namespace

// Drives the real window through its object names. The folder and the window are made anew by
// init() for each test, while the server lives as long as the test object, so its recorded
// requests have to be cleared between tests.
class ImportAutoRunTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void menuOpensOneWindowOverTheBatchFolder();
    void saveSelectedSavesEachFileAndShowsTheLast();
    void deleteSelectedSaysSoEvenWithNothingSelected();
    void submitSelectedRunsTheSavedSitesOnMajorEngines();
    void submitSelectedToAllEngines();

private:
    ui::Tautobatch* open();
    void select(ui::Tautobatch* window, const QStringList& names);
    // The sites each POST to the server carried, as "address title" with their counts.
    std::map<std::string, int> submittedSites() const;

    ConfigHome config_;
    HttpTestServer server_;
    std::unique_ptr<TempDir> base_;
    // Declared last, so it is destroyed first, before the folder and the server it works with.
    std::unique_ptr<Window> window_;
};

void ImportAutoRunTest::init() {
    // The old window has to go before the assignment to base_ below destroys the folder it was
    // opened on.
    window_.reset();
    // Without this, submittedSites() would also count the POSTs of the test before.
    server_.clearRequests();
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
    // Every engine answers on loopback: the definitions post the address and title there, and
    // the built-in templates go to the same server.
    std::string hosts = "[Templates]\r\n";
    for (std::string_view engine : kMajorEngines) {
        base_->write("data/" + std::string(engine) + ".tvx",
                     "[SITE]\r\nACTION=" + server_.url("/ok") +
                         "\r\nMETHOD=POST\r\nURL=http://engine.example/\r\n[Fields]\r\nURL=url\r\n"
                         "TITLE=title\r\n[ExtraFields]\r\nextrafields=0\r\n");
        hosts += std::string(engine) + "=127.0.0.1:" + std::to_string(server_.port()) + "\r\n";
    }
    base_->write("data/hosts.tvx", hosts);
    // Two engines only, and out of order: the run on all engines then posts an entry twice, and
    // its engine list shows whether the names were sorted.
    base_->write("data/sites.tvx", "Yahoo\r\nExcite\r\n");
    base_->write("batch/a.site", importFile("Alpha", "a.example", "AlphaTitle"));
    base_->write("batch/B.site", importFile("Beta", "b.example", "BetaTitle"));
    base_->write("batch/z.site", importFile("", "z.example", "ZedTitle")); // names no profile
    base_->write("outside.site", importFile("Outside", "o.example", "Outside"));
    // The link sits in the batch folder but its target does not. The file list is expected to
    // leave it out.
    std::filesystem::create_symlink(base_->path() / "outside.site", *base_ / "batch/link.site");

    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_->form.get()));
}

ui::Tautobatch* ImportAutoRunTest::open() {
    QAction* item = (*window_)->findChild<QAction*>("BatchRun1");
    item->trigger();
    return (*window_)->autobatch();
}

// Sets the state of every row, so an earlier selection is replaced, not extended. A name that is
// not in the list is passed over without an error.
void ImportAutoRunTest::select(ui::Tautobatch* window, const QStringList& names) {
    auto* files = window->findChild<QListWidget*>("files");
    for (int i = 0; i < files->count(); ++i)
        files->item(i)->setSelected(names.contains(files->item(i)->text()));
}

std::map<std::string, int> ImportAutoRunTest::submittedSites() const {
    std::map<std::string, int> sites;
    // Requests other than POST are left out. A new key starts at zero, so the first POST of a site
    // makes its count 1. The address and title stay encoded, which is why the expected keys read
    // "http%3A%2F%2F...".
    for (const RecordedRequest& request : server_.requests())
        if (request.method == "POST")
            ++sites[formValue(request.body, "url") + " " + formValue(request.body, "title")];
    return sites;
}

void ImportAutoRunTest::menuOpensOneWindowOverTheBatchFolder() {
    QMenu* file = (*window_)->findChild<QMenu*>("File1");
    QStringList items;
    for (QAction* action : file->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    QVERIFY(items.indexOf("BatchRun1") >= 0);
    // indexOf finds the first separator, so this places the item in the first group of the menu. A
    // menu without separators gives -1 and fails here too.
    QVERIFY(items.indexOf("BatchRun1") < items.indexOf("-"));
    QCOMPARE(items.last(), QStringLiteral("Exit1"));

    ui::Tautobatch* window = open();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Import and AutoRun"));
    QVERIFY(!window->isModal() && !QApplication::activeModalWidget());
    // The order ignores case: by byte value "B.site" would come before "a.site". link.site is
    // missing because it is a link.
    QCOMPARE(window->fileNames(), QStringList({"a.site", "B.site", "z.site"}));
    QVERIFY(window->findChild<QRadioButton*>("majorengines")->isChecked());
    QCOMPARE(window->findChild<QRadioButton*>("allengines")->toolTip(),
             QStringLiteral("Submits selected items to ALL available engines"));
    QCOMPARE(window->findChild<QPushButton*>("submitselected")->toolTip(),
             QStringLiteral("Start the submission process for selected sites"));

    // An empty file is listed as well; only its name matters for the list.
    base_->write("batch/new.site", "");
    QCOMPARE(open(), window); // the open window comes to the front with its list read again
    QCOMPARE(window->fileNames(), QStringList({"a.site", "B.site", "new.site", "z.site"}));
    window->close();
    // Closing may destroy the window later, from the event loop, so this waits until the main
    // window no longer hands it out. The open() after it must then make a new one.
    QTRY_VERIFY(!(*window_)->autobatch());
    QVERIFY(open()->isVisible());
}

void ImportAutoRunTest::saveSelectedSavesEachFileAndShowsTheLast() {
    ui::Tautobatch* window = open();
    // link.site is not in the list, so select() ignores it and two files are saved, not three.
    select(window, {"a.site", "B.site", "link.site"});
    window->findChild<QPushButton*>("saveselected")->click();

    // The whole selection gives one message, not one for each file.
    QCOMPARE(window_->messages,
             QStringList{"Batch Diretcory profiles have been saved as Torvane Profiles."});
    // B.site is the last selected file in list order, so its data is what stays in the main
    // window.
    QCOMPARE((*window_)->siteRecord().title, std::string("BetaTitle"));
    QCOMPARE((*window_)->siteRecord().url, std::string("http://b.example/"));
    // A store opened here on the same folder, so the names come from what was saved and not from
    // the window's own state.
    const ProfileStore store(base_->path());
    QCOMPARE(store.names(), (std::vector<std::string>{"Alpha", "Beta"}));
    QCOMPARE(store.profileforurl("http://a.example/"), std::string("Alpha"));
    QVERIFY(window->isVisible());
}

void ImportAutoRunTest::deleteSelectedSaysSoEvenWithNothingSelected() {
    ui::Tautobatch* window = open();
    auto* remove = window->findChild<QPushButton*>("deleteselected");
    // No row is selected yet: the message still comes, and the three files stay.
    remove->click();
    QCOMPARE(window_->messages, QStringList{"Files Deleted"});
    QCOMPARE(window->fileNames().size(), 3);

    select(window, {"B.site", "z.site"});
    remove->click();
    QCOMPARE(window_->messages, QStringList({"Files Deleted", "Files Deleted"}));
    QCOMPARE(window->fileNames(), QStringList{"a.site"});
    QVERIFY(!std::filesystem::exists(*base_ / "batch/B.site"));
    // The file behind link.site must outlive the deletes in the batch folder.
    QVERIFY(std::filesystem::exists(*base_ / "outside.site"));
}

void ImportAutoRunTest::submitSelectedRunsTheSavedSitesOnMajorEngines() {
    ui::SubmitTab* submit = (*window_)->submitTab();
    submit->appendSite("http://a.example/"); // already listed: the import adds it again
    ui::Tautobatch* window = open();
    // Becomes null by itself when the window is destroyed, so the sink and the wait below can test
    // it without touching a dead object.
    QPointer<ui::Tautobatch> watched = window;
    // Starts as true so that the check after the run also fails when the "Make sure" message never
    // comes.
    bool shownWhenRunStarted = true;
    // Takes the place of the sink that filled window_->messages, so it has to append each text
    // itself for the checks on the last message to work.
    window_->form->host().setMessageSink([&](const QString& text) {
        if (text.startsWith("Make sure"))
            shownWhenRunStarted = watched && watched->isVisible();
        window_->messages << text;
    });
    select(window, {"a.site", "B.site", "z.site"});
    window->findChild<QPushButton*>("submitselected")->click();

    QVERIFY(!shownWhenRunStarted);
    QCOMPARE(window_->messages.last(), QStringLiteral("Submission Complete."));
    QTRY_VERIFY(!watched);
    QCOMPARE((*window_)->pageControl()->currentIndex(), int(ui::TForm1::Page::Submit));
    QCOMPARE(itemsOf(submit->findChild<QListWidget*>("ListBox4")),
             QStringList({"http://a.example/", "http://a.example/", "http://b.example/"}));
    std::vector<std::string> majors = majorEngines();
    // Sorted with the order used for engine lists, since the comparison below is by position.
    sortListEntries(majors);
    QCOMPARE((*window_)->enginesToSubmit()->strings(), majors);

    // Each of the ten engines took each entry with that entry's own data (four of them at their
    // built-in addresses); the file without a profile went nowhere.
    const std::map<std::string, int> expected = {{"http%3A%2F%2Fa.example%2F AlphaTitle", 20},
                                                 {"http%3A%2F%2Fb.example%2F BetaTitle", 10}};
    // The 20 is ten engines times the two a.example entries in ListBox4; b.example is listed once
    // and gives 10. The maps must match exactly, so a POST for any other site would fail the test.
    QCOMPARE(submittedSites(), expected);
}

void ImportAutoRunTest::submitSelectedToAllEngines() {
    ui::Tautobatch* window = open();
    window->findChild<QRadioButton*>("allengines")->setChecked(true);
    // z.site names no profile, so only B.site leads to an entry and to POSTs.
    select(window, {"B.site", "z.site"});
    window->findChild<QPushButton*>("submitselected")->click();

    QCOMPARE(window_->messages.last(), QStringLiteral("Submission Complete."));
    QCOMPARE(*(*window_)->enginesToSubmit(), (std::vector<std::string>{"Excite", "Yahoo"}));
    // One entry times the two engines of sites.tvx.
    const std::map<std::string, int> expected = {{"http%3A%2F%2Fb.example%2F BetaTitle", 2}};
    QCOMPARE(submittedSites(), expected);
    QCOMPARE(itemsOf((*window_)->submitTab()->findChild<QListWidget*>("ListBox4")),
             QStringList{"http://b.example/"});
}

QTEST_MAIN(ImportAutoRunTest)
#include "ImportAutoRunTest.moc"
