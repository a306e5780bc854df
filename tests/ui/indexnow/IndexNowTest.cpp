// The Options tab's "IndexNow" group and the sitemap dialog of the File menu, against an endpoint
// and a site on loopback.

#include "ui/UiTestSupport.h"

#include "support/HttpTestServer.h"
#include "ui/indexnow/IndexNowDialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

using namespace torvane;
using namespace torvane::test;

namespace {

const QString kKey = QStringLiteral("5f2b0c8e9a7d4e1f8b3c6a2d9e0f1a4b");

// Fields other than the status and the headers keep the defaults of TestAnswer.
TestAnswer answered(int status, std::vector<std::pair<std::string, std::string>> headers = {}) {
    TestAnswer answer;
    answer.status = status;
    answer.headers = std::move(headers);
    return answer;
}

} // namespace

// Runs the key controls of the Options tab and the sitemap dialog against a server made anew for
// each test, so prepared answers and recorded requests start empty. Questions and file choices are
// answered by sinks set on the window's host, and messages are collected in the Window object.
class IndexNowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newKeyAsksBeforeReplacingAndTheKeyIsSavedWithTheSettings();
    void saveKeyFileWritesTheKeyUnderItsOwnName();
    void checkKeyFileSaysWhetherTheSiteHoldsTheKey();
    void fileMenuOpensTheDialogWithTheSharedEndpointChosen();
    void dialogSubmitsASitemapFileAndShowsEachPost();
    void cancelEndsTheWaitAfterA429AtOnceThenClosesTheDialog();
    void dialogRefusesWhatItCannotSend();

private:
    // The shipped definition of `name`, its endpoint moved to the loopback server.
    void redirect(const std::string& name, const std::string& path);
    // Goes through the edit box, as typing would, so the key reaches the settings by the window's
    // own path.
    void setKey(const QString& key) { window_->find<QLineEdit>("indexnowkey")->setText(key); }

    // Shared by all tests of the class, so saved settings outlast a single test; init() removes
    // them for that reason.
    ConfigHome config_;
    std::unique_ptr<TempDir> base_;
    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<Window> window_;
};

void IndexNowTest::init() {
    // Each test starts without a key: the settings an earlier test saved go.
    std::filesystem::remove_all(config_.path() / "Software");
    base_ = std::make_unique<TempDir>();
    layOutBase(*base_);
    server_ = std::make_unique<HttpTestServer>();
    // Made last, when the folder is laid out and the stored settings are gone, so that the window
    // starts without a key.
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    (*window_)->show();
}

void IndexNowTest::cleanup() {
    // The window goes first, while the server and the folder it uses still exist.
    window_.reset();
    server_.reset();
    base_.reset();
}

// Swaps the text from "ACTION=" up to the line end, leaving the CRLF and the other lines of the
// definition as shipped. When there is no such line, QVERIFY marks the test as failed but returns
// from this helper only; the calling test runs on.
void IndexNowTest::redirect(const std::string& name, const std::string& path) {
    std::string definition = base_->read("data/" + name + ".tvx");
    const size_t action = definition.find("ACTION=");
    QVERIFY(action != std::string::npos);
    definition.replace(action, definition.find("\r\n", action) - action,
                       "ACTION=" + server_->url(path));
    base_->write("data/" + name + ".tvx", definition);
}

void IndexNowTest::newKeyAsksBeforeReplacingAndTheKeyIsSavedWithTheSettings() {
    Window& window = *window_;
    QStringList questions;
    bool replace = false;
    // The sink holds replace by reference, so setting the variable later changes the answer to the
    // next question.
    window->host().setQuestionSink([&](const QString& text) {
        questions << text;
        return replace;
    });
    auto* newKey = window.find<QPushButton>("newkeybtn");
    // With no key set there is nothing to lose, so the first click makes one without asking.
    newKey->click();
    const std::string first = window->settings().indexNowKey;
    QCOMPARE(first.size(), size_t(32));
    QVERIFY(first.find_first_not_of("0123456789abcdef") == std::string::npos);
    QVERIFY(questions.isEmpty());

    // Published key files hold the old key: replacing it is asked first.
    newKey->click();
    QCOMPARE(questions.size(), 1);
    // The answer was no, so the question must have left the key as it was.
    QCOMPARE(window->settings().indexNowKey, first);
    replace = true;
    newKey->click();
    const std::string second = window->settings().indexNowKey;
    QVERIFY(second != first && second.size() == 32);

    window.find<QLineEdit>("indexnowkeyloc")->setText("/keys/key.txt");
    // The settings have to be stored by the end of this close, because the next line constructs
    // the new window before it destroys the old one.
    window->close();
    window_ = std::make_unique<Window>(base_->path());
    (*window_)->FormCreate();
    // Read through window_, since the reference window still names the object that was just
    // destroyed.
    QCOMPARE(window_->find<QLineEdit>("indexnowkey")->text(), QString::fromStdString(second));
    QCOMPARE((*window_)->settings().indexNowKeyLocation, std::string("/keys/key.txt"));
}

void IndexNowTest::saveKeyFileWritesTheKeyUnderItsOwnName() {
    Window& window = *window_;
    std::vector<FileChoice> asked;
    window->host().setFileSink([&](const FileChoice& choice, bool save) {
        asked.push_back(choice);
        Q_ASSERT(save);
        // A name other than the proposed one, to show that only the folder of the chosen path is
        // used.
        return std::optional<std::string>((base_->path() / "upload" / "renamed.txt").string());
    });
    auto* saveKey = window.find<QPushButton>("savekeybtn");

    setKey("not a key");
    saveKey->click();
    // The key is checked before the file is asked for, so a bad key ends in a message without any
    // file choice.
    QVERIFY(asked.empty());
    QCOMPARE(window.messages,
             QStringList{"The key is not a valid IndexNow key: make one with New Key."});

    std::filesystem::create_directories(base_->path() / "upload");
    setKey(kKey);
    saveKey->click();
    QCOMPARE(asked.size(), size_t(1));
    // The name proposed to the user is already the key with ".txt".
    QCOMPARE(asked[0].initialName, kKey.toStdString() + ".txt");
    // Engines ask for KEY.txt, whatever name was typed.
    QCOMPARE(base_->read("upload/" + kKey.toStdString() + ".txt"), kKey.toStdString());
    QVERIFY(!std::filesystem::exists(base_->path() / "upload" / "renamed.txt"));
    QVERIFY(window.messages.last().startsWith("Key file saved as "));

    // A folder that cannot be written is said so.
    base_->write("file", "");
    // "file" is a plain file, so a path below it cannot be created, whatever rights the user has.
    window->host().setFileSink([&](const FileChoice&, bool) {
        return std::optional<std::string>((base_->path() / "file" / "k.txt").string());
    });
    saveKey->click();
    // The messages add up over the test: the invalid key, the saved file, and now the failure.
    QCOMPARE(window.messages.size(), 3);
    QVERIFY(!window.messages.last().startsWith("Key file saved"));
}

void IndexNowTest::checkKeyFileSaysWhetherTheSiteHoldsTheKey() {
    Window& window = *window_;
    SiteRecord site = window->siteRecord();
    site.url1 = "http://";
    site.url2 = server_->url("/").substr(7);
    // The full address is made from the two parts, so this has to follow their change and come
    // before the record is handed to the window.
    site.updateUrl();
    window->setSiteRecord(site);
    setKey(kKey);
    auto* check = window.find<QPushButton>("checkkeybtn");
    const QString location = QString::fromStdString(server_->url("/")) + kKey + ".txt";

    // No answer is set for the key file yet, so the first check meets a 404. The two answers after
    // it give the matching and the wrong key.
    check->click();
    TestAnswer file;
    file.contentType = "text/plain";
    // The line end after the key is there on purpose: a file written by an editor still counts as
    // holding the key.
    file.pieces = {kKey.toStdString() + "\r\n"};
    server_->answer("/" + kKey.toStdString() + ".txt", file);
    check->click();
    file.pieces = {"another-key"};
    server_->answer("/" + kKey.toStdString() + ".txt", file);
    check->click();

    QCOMPARE(window.messages.size(), 3);
    QCOMPARE(window.messages[0], "No key file at " + location + " (151: 404 Not Found): upload " +
                                     kKey + ".txt holding the key there.");
    QCOMPARE(window.messages[1], "The key file at " + location + " holds the key.");
    QVERIFY(window.messages[2].startsWith("The file at " + location + " does not hold the key"));
    QCOMPARE(check->text(), QStringLiteral("&Check Key File"));

    // While a check waits, the button stops it at once, without a message.
    window.find<QLineEdit>("indexnowkeyloc")->setText("/stall");
    // Has to be set before the click below, which does not return until the check has ended. The
    // timer fires inside that click, finds the button relabelled, and presses it a second time to
    // stop the check.
    QTimer::singleShot(200, check, [check] {
        QCOMPARE(check->text(), QStringLiteral("Stop &Check"));
        check->click();
    });
    QElapsedTimer clock;
    clock.start();
    check->click();
    // The stop comes after about 200 ms, so 1500 leaves room for a slow machine and still shows
    // that the check did not run to a timeout.
    QVERIFY(clock.elapsed() < 1500);
    // Still the three messages from before: a stopped check adds none.
    QCOMPARE(window.messages.size(), 3);
    QCOMPARE(check->text(), QStringLiteral("&Check Key File"));
}

void IndexNowTest::fileMenuOpensTheDialogWithTheSharedEndpointChosen() {
    Window& window = *window_;
    QAction* item = window->findChild<QAction*>("SubmitSitemap1");
    QVERIFY(item);
    const QList<QAction*> file = window->menuBar()->actions().first()->menu()->actions();
    const qsizetype at = file.indexOf(item);
    QVERIFY(at > 0);
    QCOMPARE(file[at - 1]->objectName(), QStringLiteral("BatchRun1"));
    // The item closes its group, directly below Import and AutoRun.
    QVERIFY(file[at + 1]->isSeparator());

    QStringList engines;
    QStringList chosen;
    // Arranged before the menu item is triggered, because trigger() returns only when the modal
    // dialog has closed. The handler closes it with the cancel button after reading the list.
    whenModal<ui::Tindexnowform>([&](ui::Tindexnowform* dialog) {
        const auto* list = dialog->findChild<QListWidget*>("enginelist");
        for (int row = 0; row < list->count(); ++row) {
            engines << list->item(row)->text();
            if (list->item(row)->checkState() == Qt::Checked)
                chosen << list->item(row)->text();
        }
        dialog->findChild<QPushButton*>("cancelbtn")->click();
    });
    item->trigger();
    QCOMPARE(engines,
             (QStringList{"IndexNow", "Microsoft Bing", "Naver", "Seznam.cz", "Yandex", "Yep"}));
    // Only the shared endpoint is ticked at the start; the others are left for the user to add.
    QCOMPARE(chosen, QStringList{"IndexNow"});
    QVERIFY(!QApplication::activeModalWidget());
}

void IndexNowTest::dialogSubmitsASitemapFileAndShowsEachPost() {
    Window& window = *window_;
    redirect("IndexNow", "/indexnow");
    redirect("Yandex", "/yandex");
    // One engine accepts and the other refuses, so a single run shows both kinds of line and a
    // mixed summary.
    server_->answer("/indexnow", answered(202));
    server_->answer("/yandex", answered(403));
    base_->write("sitemap.xml", "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                                "<url><loc>https://s.example/</loc></url>"
                                "<url><loc>https://s.example/a</loc></url></urlset>");
    setKey(kKey);
    window->host().setFileSink([&](const FileChoice&, bool) {
        return std::optional<std::string>((base_->path() / "sitemap.xml").string());
    });

    // Shown without exec(), so the test keeps control and can press the buttons one after another.
    ui::Tindexnowform dialog(window.form.get());
    dialog.show();
    dialog.findChild<QPushButton*>("browsebtn")->click();
    auto* engines = dialog.findChild<QListWidget*>("enginelist");
    // Added to IndexNow, which is ticked from the start, so the run makes two POSTs.
    engines->findItems("Yandex", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    // Returns when the run is over, so the list, the progress bar and the requests below can be
    // read without waiting.
    dialog.findChild<QPushButton*>("submitbtn")->click();

    const QString forbidden = "Failed: Yandex: 2 URLs of s.example: 403 Forbidden: the key file "
                              "at https://s.example/" +
                              kKey + ".txt is missing or holds another key";
    const QStringList lines = itemsOf(dialog.findChild<QListWidget*>("postlist"));
    // One line for each of the two POSTs, then the summary.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Submitted: IndexNow: 2 URLs of s.example (202 Accepted)"));
    QVERIFY2(lines[1].startsWith(forbidden), qPrintable(lines[1]));
    QCOMPARE(lines[2],
             QStringLiteral("Summary: 1 of 2 POSTs received, 1 failed; 2 URLs of 1 host."));
    const auto* progress = dialog.findChild<QProgressBar*>("progressbar");
    // The bar counts finished POSTs whether they were received or not, so one success and one
    // failure fill it to 2 of 2.
    QCOMPARE(progress->value(), 2);
    QCOMPARE(progress->maximum(), 2);
    QCOMPARE(dialog.findChild<QLabel*>("statuslabel")->text(),
             QStringLiteral("Not every POST was received."));
    QVERIFY(dialog.findChild<QPushButton*>("submitbtn")->isEnabled());

    const auto requests = server_->requests();
    QCOMPARE(requests.size(), size_t(2));
    QCOMPARE(requests[0].target, std::string("/indexnow"));
    QCOMPARE(requests[0].header("Content-Type"), std::string("application/json; charset=utf-8"));
    // Both pages travel in one POST. No key location was set, so the body names KEY.txt at the
    // root of the host. The comparison is by text, so the order of the fields counts as well.
    QCOMPARE(requests[0].body,
             R"({"host":"s.example","key":")" + kKey.toStdString() +
                 R"(","keyLocation":"https://s.example/)" + kKey.toStdString() +
                 R"(.txt","urlList":["https://s.example/","https://s.example/a"]})");
}

void IndexNowTest::cancelEndsTheWaitAfterA429AtOnceThenClosesTheDialog() {
    Window& window = *window_;
    redirect("IndexNow", "/indexnow");
    // The server asks for a wait of 600 seconds; a cancel that did not break the wait would hold
    // the test for ten minutes.
    server_->answer("/indexnow", answered(429, {{"Retry-After", "600"}}));
    setKey(kKey);
    ui::Tindexnowform dialog(window.form.get());
    dialog.show();
    dialog.findChild<QLineEdit*>("sitemapedit")
        ->setText(QString::fromStdString(server_->url("/sitemap.xml")));
    // A sitemap read from an address lists pages of its own folder.
    const std::string page = server_->url("/page");
    server_->answer("/sitemap.xml", [page](const RecordedRequest&) {
        TestAnswer answer;
        answer.contentType = "application/xml";
        answer.pieces = {
            "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><url><loc>" + page +
            "</loc></url></urlset>"};
        return answer;
    });
    auto* list = dialog.findChild<QListWidget*>("postlist");
    auto* cancel = dialog.findChild<QPushButton*>("cancelbtn");
    // Started only when the poll below sees the waiting line, so an invalid clock at the end means
    // that the wait was never reached.
    QElapsedTimer clock;
    // The submit click blocks this function until the run ends, so the cancel has to come from a
    // timer that fires while the run handles events.
    auto* poll = new QTimer(&dialog);
    connect(poll, &QTimer::timeout, [&] {
        if (!itemsOf(list).join('\n').contains("trying again in 600 seconds"))
            return;
        // Stopped before the cancel click, so that no later tick can click again and close the
        // dialog too early.
        poll->stop();
        QVERIFY(dialog.running());
        QVERIFY(!dialog.findChild<QPushButton*>("submitbtn")->isEnabled());
        clock.start();
        cancel->click();
    });
    poll->start(20);
    dialog.findChild<QPushButton*>("submitbtn")->click();

    QVERIFY(clock.isValid() && clock.elapsed() < 500);
    // The first cancel ends only the run; the dialog stays open with its list.
    QVERIFY(!dialog.running());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>("statuslabel")->text(), QStringLiteral("Cancelled."));
    QCOMPARE(server_->requests().size(), size_t(2)); // the sitemap, one POST
    // With no run going, the same button closes the dialog.
    cancel->click();
    QVERIFY(!dialog.isVisible());
}

void IndexNowTest::dialogRefusesWhatItCannotSend() {
    Window& window = *window_;
    redirect("IndexNow", "/indexnow");
    ui::Tindexnowform dialog(window.form.get());
    dialog.show();
    auto* submit = dialog.findChild<QPushButton*>("submitbtn");
    // The sitemap, the key and the engine are checked in this order, and each click reports only
    // the first thing missing. Here the key is missing as well, but only the sitemap is named;
    // each step below supplies one thing and so brings up the next message.
    submit->click();
    dialog.findChild<QLineEdit*>("sitemapedit")->setText("https://s.example/sitemap.xml");
    submit->click();
    setKey(kKey);
    // Row 0 is IndexNow, the only engine ticked at the start, so this leaves none chosen.
    dialog.findChild<QListWidget*>("enginelist")->item(0)->setCheckState(Qt::Unchecked);
    submit->click();
    QCOMPARE(window.messages.size(), 3);
    QCOMPARE(window.messages[0], QStringLiteral("Enter the address or file of a sitemap."));
    QVERIFY2(window.messages[1].startsWith("IndexNowKey is not set"),
             qPrintable(window.messages[1]));
    QCOMPARE(window.messages[2], QStringLiteral("Choose at least one engine."));
    // No refusal may send anything, not even a partial request.
    QVERIFY(server_->requests().empty());
}

QTEST_MAIN(IndexNowTest)
#include "IndexNowTest.moc"
