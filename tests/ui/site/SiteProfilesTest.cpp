// Saving, loading, deleting and clearing sites through the Site Data tab and its dialogs.

#include "ui/UiTestSupport.h"

#include "site/IniFile.h"
#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "ui/common/SimpleComboBox.h"
#include "ui/site/SiteLoadDialog.h"
#include "ui/site/SiteSaveDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace torvane;
using namespace torvane::test;

namespace {

void typeSite(Window& window, const char* address, const char* title) {
    window.find<QComboBox>("url1")->setEditText("http://");
    window.find<QLineEdit>("url2")->setText(address);
    window.find<QLineEdit>("title")->setText(title);
    window.find<QPlainTextEdit>("desc")->setPlainText("first\nsecond");
    window.find<QLineEdit>("key3")->setText("widgets");
}

void saveAs(Window& window, const QString& name) {
    // The handler is registered before the button is pressed, because the click opens a modal
    // dialog and does not return until that dialog closes. The name is captured by value, so the
    // handler keeps its own copy.
    whenModal<ui::Tsitesave>([name](ui::Tsitesave* dialog) {
        dialog->profiles()->setText(name);
        dialog->findChild<QPushButton*>("BitBtn1")->click();
    });
    window.find<QPushButton>("savedbb")->click();
}

} // namespace

class SiteProfilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void savedLoadedAndDeletedThroughTheDialogs();
    void saveNeedsAnAddressAndLoadNeedsAProfile();
    void clearEmptiesTheFieldsButKeepsTheLastSubmission();
    void descriptionTakesAtMost256Characters();

private:
    // Members are destroyed in reverse order, so the window goes first, then its base directory,
    // then the configuration directory.
    ConfigHome config_;
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<Window> window_;
};

void SiteProfilesTest::init() {
    // The window of the previous test goes before its base directory is replaced, so it does not
    // outlive the files it works on. The new directory is laid out before the new window opens on
    // it.
    window_.reset();
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
}

void SiteProfilesTest::savedLoadedAndDeletedThroughTheDialogs() {
    Window& window = *window_;
    const TempDir& base = *base_;
    typeSite(window, "www.example.com", "Example");
    saveAs(window, "Example Site");
    typeSite(window, "www.other.org", "Other");
    saveAs(window, "Other Site");

    // Names and addresses are kept in two files that run in parallel: entry 0 of one belongs to
    // entry 0 of the other. Saving and deleting must change both at the same position.
    QCOMPARE(*readLineList(base / "sites/tvxplist.tvx"),
             (std::vector<std::string>{"Example Site", "Other Site"}));
    QCOMPARE(*readLineList(base / "sites/tvxurls.tvx"),
             (std::vector<std::string>{"http://www.example.com", "http://www.other.org"}));
    // A newly made store is asked, so the answer comes from the files and not from anything the
    // window still holds in memory.
    QCOMPARE(ProfileStore(base.path()).profileforurl("http://www.example.com"),
             std::string("Example Site"));
    // The description takes one line in the file, with a space after each of its lines, so
    // "first\nsecond" becomes "first second ". The default "?" tells a missing key from an empty
    // one.
    QCOMPARE(IniFile(base / "sites/tvxprofiles.tvx").readString("Example Site", "DESC", "?"),
             std::string("first second "));

    // Load the first one back over the second; the dialog lists the names in saved order.
    QStringList offered;
    whenModal<ui::Tsiteload>([&offered](ui::Tsiteload* dialog) {
        offered = dialog->toloadlist()->items();
        dialog->toloadlist()->setText("Example Site");
        dialog->findChild<QPushButton*>("BitBtn1")->click();
    });
    window.find<QPushButton>("loaddbb")->click();
    QCOMPARE(offered, (QStringList{"Example Site", "Other Site"}));
    QCOMPARE(window.find<QLineEdit>("title")->text(), QStringLiteral("Example"));
    // The line break was given up when the profile was saved, so loading brings back the one-line
    // form with its trailing space.
    QCOMPARE(window.find<QPlainTextEdit>("desc")->toPlainText(), QStringLiteral("first second "));
    QCOMPARE(window->siteRecord().url, std::string("http://www.example.com"));
    QCOMPARE(window.find<QLabel>("lastruntext")->text(),
             QStringLiteral("Last Submission: Unknown"));

    // Delete the selected profile: the dialog stays open with the name and address gone.
    QStringList namesAfter;
    QStringList urlsAfter;
    whenModal<ui::Tsiteload>([&](ui::Tsiteload* dialog) {
        QListWidget* list = dialog->toloadlist()->listWidget();
        // Row 1 is the second name saved. Selecting it also fills the text box, which the next
        // check confirms before the delete button is pressed.
        list->setCurrentRow(1);
        QCOMPARE(dialog->toloadlist()->text(), QStringLiteral("Other Site"));
        dialog->findChild<QPushButton*>("deletesite")->click();
        QVERIFY(dialog->isVisible());
        // The lists are read while the dialog is still open, to show that it refreshed itself
        // after the deletion and did not just change the files.
        namesAfter = dialog->toloadlist()->items();
        for (int i = 0; i < dialog->urls()->count(); ++i)
            urlsAfter << dialog->urls()->item(i)->text();
        dialog->findChild<QPushButton*>("BitBtn2")->click();
    });
    window.find<QPushButton>("loaddbb")->click();
    QCOMPARE(namesAfter, QStringList{"Example Site"});
    QCOMPARE(urlsAfter, QStringList{"http://www.example.com"});
    QCOMPARE(*readLineList(base / "sites/tvxplist.tvx"), std::vector<std::string>{"Example Site"});
    QCOMPARE(*readLineList(base / "sites/tvxurls.tvx"),
             std::vector<std::string>{"http://www.example.com"});
    QVERIFY(!IniFile(base / "sites/tvxprofiles.tvx").hasSection("Other Site"));
    // An address without a profile gives an empty string, so the lookup by address has forgotten
    // the deleted site too.
    QCOMPARE(ProfileStore(base.path()).profileforurl("http://www.other.org"), std::string());
    // Cancel loaded nothing.
    QCOMPARE(window.find<QLineEdit>("title")->text(), QStringLiteral("Example"));
    QCOMPARE(window.messages, QStringList());
}

void SiteProfilesTest::saveNeedsAnAddressAndLoadNeedsAProfile() {
    Window& window = *window_;
    window.find<QPushButton>("loaddbb")->click();
    // The fields are cleared before Save is pressed, so the refusal is due to the missing address.
    // No modal handler is registered here, since both refusals come as messages.
    window.find<QPushButton>("cleardbb")->click();
    window.find<QPushButton>("savedbb")->click();
    QCOMPARE(window.messages, (QStringList{"You cannot load a site profile until you save one.",
                                           "You must at least have a web site entered to save."}));
    QVERIFY(!std::filesystem::exists(*base_ / "sites/tvxplist.tvx"));
}

void SiteProfilesTest::clearEmptiesTheFieldsButKeepsTheLastSubmission() {
    Window& window = *window_;
    typeSite(window, "www.example.com", "Example");
    window->setLastRunText("Last Submission: 12/16/2026");
    window.find<QPushButton>("cleardbb")->click();
    const SiteRecord cleared = window->siteRecord();
    QCOMPARE(cleared.url1, std::string());
    QCOMPARE(cleared.url, std::string());
    QCOMPARE(cleared.title, std::string());
    QCOMPARE(cleared.desc, std::string());
    QCOMPARE(cleared.keys[2], std::string());
    // An emptied category goes back to its prompt text, so code reading the record has to take
    // this string as no choice made.
    QCOMPARE(cleared.category, std::string("SELECT A CATEGORY"));
    QCOMPARE(window.find<QLabel>("lastruntext")->text(),
             QStringLiteral("Last Submission: 12/16/2026"));

    // Leaving the address box joins the scheme (now empty) and the address.
    QLineEdit* url2 = window.find<QLineEdit>("url2");
    // Focus changes reach the boxes only while their window is active, and the address is joined
    // on leaving the box. Without this wait the last check could run before that happened.
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    url2->setFocus();
    url2->setText("www.typed.net");
    window.find<QLineEdit>("title")->setFocus();
    QCOMPARE(window->siteRecord().url, std::string("www.typed.net"));
}

void SiteProfilesTest::descriptionTakesAtMost256Characters() {
    Window& window = *window_;
    auto* desc = window.find<QPlainTextEdit>("desc");
    desc->setPlainText(QString(300, 'x'));
    QCOMPARE(desc->toPlainText().size(), 256);
    // A line break counts as the two characters it takes in the files.
    desc->setPlainText(QString(200, 'a') + '\n' + QString(100, 'b'));
    // The break counts as two, so 200 letters and the break use 202 of the 256 and leave room for
    // 54 of the 100 b's. The widget holds the break as one character: 200 + 1 + 54 = 255.
    QCOMPARE(desc->toPlainText().size(), 255);
}

QTEST_MAIN(SiteProfilesTest)
#include "SiteProfilesTest.moc"
