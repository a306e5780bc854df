/*
 * Builds a fixed-size window of tabs and a menu, and carries values between the tab pages, the
 * stored files and two HTTP clients. The constructor must finish before FormCreate runs, because
 * loading fills controls whose change handlers call back into this window. After that siteRecord
 * and settings gather their values from the pages at each call, so no second copy has to be kept
 * in step. The submission runner's client follows the proxy boxes through applyProxy, while http2_
 * gets its proxy in loadSettings. On closing, running work is ended first and FormClose then saves
 * what the controls hold.
 */
#include "ui/main/MainWindow.h"

#include "engines/EngineCatalogue.h"
#include "net/CurlWait.h"
#include "net/HttpTransport.h"
#include "settings/CustomMessage.h"
#include "settings/SettingsStore.h"
#include "site/IniFile.h"
#include "site/ProfileStore.h"
#include "submit/SubmissionRunner.h"
#include "ui/batch/ImportWindow.h"
#include "ui/common/Artwork.h"
#include "ui/common/CodePageGuard.h"
#include "ui/common/HelpContext.h"
#include "ui/common/Text.h"
#include "ui/engines/EnginesPage.h"
#include "ui/indexnow/IndexNowDialog.h"
#include "ui/indexnow/IndexNowGroup.h"
#include "ui/main/AboutBox.h"
#include "ui/options/OptionsPage.h"
#include "ui/pagebuilder/PageBuilderPage.h"
#include "ui/ranking/RankingPage.h"
#include "ui/ranking/SearchPage.h"
#include "ui/site/SiteDataPage.h"
#include "ui/submit/DebugWindow.h"
#include "ui/submit/SubmitTab.h"
#include "ui/update/DataUpdateWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

#include <stdexcept>

namespace torvane::ui {

namespace {

// Pixels of the tab area alone. The menu bar's height is added to it, so a bar 22 pixels high
// gives a window fixed at 601 by 432.
constexpr int kClientWidth = 601;
constexpr int kClientHeight = 410;

} // namespace

// http2_ is built on rankHost_, which wraps host_, so the three must stay declared in the order
// host_, rankHost_, http2_: members are initialised in declaration order and destroyed in reverse.
TForm1::TForm1(std::filesystem::path baseDir, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      baseDir_(std::move(baseDir)), host_(this),
      http2_(std::make_unique<HttpTransport>(rankHost_)) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Torvane(tm) %1").arg(QString::fromLatin1(kVersion)));
    setWindowIcon(programIcon());

    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName("PageControl1");
    pageControl_->setFixedSize(kClientWidth, kClientHeight);
    siteData_ = new SiteDataPage(this);
    engines_ = new EnginesPage(this);
    submit_ = new SubmitTab(this);
    pageBuilder_ = new PageBuilderPage(this);
    search_ = new SearchPage(this);
    ranking_ = new RankingPage(this);
    options_ = new OptionsPage(this);
    pageControl_->addTab(siteData_, QStringLiteral("Site Data"));
    pageControl_->addTab(engines_, QStringLiteral("Engines"));
    pageControl_->addTab(submit_, QStringLiteral("Submit"));
    pageControl_->addTab(pageBuilder_, QStringLiteral("Page Builder"));
    pageControl_->addTab(search_, QStringLiteral("Search"));
    pageControl_->addTab(ranking_, QStringLiteral("Ranking"));
    pageControl_->addTab(options_, QStringLiteral("Options"));
    pageControl_->setCurrentIndex(0);
    // Connected only after the tabs are in place: the first addTab already changes the current
    // index, and the handler would then run in the middle of construction.
    connect(pageControl_, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    pageControl_->tabBar()->installEventFilter(this);
    setCentralWidget(pageControl_);

    // The menu has to be filled before the next line asks for its size hint, as the window's fixed
    // height depends on it.
    buildMenu();
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // A filter on the application also sees key presses inside dialogs, which is what lets F1 work
    // in the windows opened from this one.
    qApp->installEventFilter(this);
    // A character the files cannot hold is refused in every box of every window, and said so
    // over this window.
    CodePageGuard::install().setReport([form = QPointer<TForm1>(this)](const QString& message) {
        // The handler holds a QPointer, so a report that comes after the window's destruction
        // finds null and is dropped.
        if (form)
            form->host().showMessage(QCoreApplication::applicationName(), message);
    });
}

// Defined here, where HttpTransport is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TForm1::~TForm1() = default;

void TForm1::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName("File1");
    file->addAction(QStringLiteral("&Update Data Files"), this, &TForm1::updatefilesClick)
        ->setObjectName("updatefiles");
    file->addAction(QStringLiteral("&Import and AutoRun"), this, &TForm1::BatchRun1Click)
        ->setObjectName("BatchRun1");
    file->addAction(QStringLiteral("&Submit Sitemap (IndexNow)..."), this,
                    &TForm1::SubmitSitemap1Click)
        ->setObjectName("SubmitSitemap1");
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &TForm1::Exit1Click);
    exit->setObjectName("Exit1");

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName("Help1");
    help->addAction(QStringLiteral("&Help"), this, &TForm1::Help2Click)->setObjectName("Help2");
    help->addAction(QStringLiteral("&Torvane Home Page"), this, &TForm1::TorvaneHomePage1Click)
        ->setObjectName("TorvaneHomePage1");
    help->addAction(QStringLiteral("&Quillon Home Page"), this, &TForm1::QuillonHomePage1Click)
        ->setObjectName("QuillonHomePage1");
    help->addSeparator();
    help->addAction(QStringLiteral("&About Torvane"), this, &TForm1::AboutTorvane1Click)
        ->setObjectName("AboutTorvane1");
}

// The dialog lives on the stack and exec returns when it closes, so it is destroyed here. Having
// this window as parent also brings it under the F1 handling in eventFilter.
void TForm1::SubmitSitemap1Click() {
    Tindexnowform dialog(this);
    dialog.exec();
}

// A missing category or engine list ends the work at that point with a message, and the steps
// after it are skipped: without categories, for example, neither the engines nor the last site are
// loaded. An exception does the same through the handler at the end.
void TForm1::FormCreate() {
    startedByBatch = false;
    // Stands outside the try block because it reports its own errors; unreadable settings do not
    // keep the engine lists from loading.
    loadSettings();
    try {
        const auto categories = EngineCatalogue::readCategories(baseDir_);
        if (!categories) {
            host_.showMessage(EngineCatalogue::kCategoriesMissing);
            return;
        }
        siteData_->setCategories(qsList(*categories));
        auto engines = EngineCatalogue::readEngines(baseDir_);
        if (!engines) {
            host_.showMessage(EngineCatalogue::kEnginesMissing);
            return;
        }
        engines_->setAvailable(std::move(*engines));
        search_->chooseEngine(RankEngineId::InfoSeek);
        setSiteRecord(ProfileStore(baseDir_).readLastSite());
        checkDataVersion();
        options_->setCustomMessage(qsList(loadCustomMessage(baseDir_)));
        engines_->addAvailable(EngineCatalogue::readCustomEngines(baseDir_));
    } catch (const std::exception& error) {
        host_.showError(error.what());
    }
}

// When the load throws, the lines after it are skipped, so the boxes keep the values their
// constructors gave them and http2_ gets no proxy from here.
void TForm1::loadSettings() {
    try {
        const AppSettings loaded = SettingsStore().load();
        // The controls come first: a changed port text runs proxyportChange, which turns it into
        // the number read by proxyPortNumber below. A stored "8080" is therefore 8080 by then; a
        // text that is no number leaves the earlier one, 80 at first.
        options_->setSettings(loaded);
        // The rank check's client keeps this proxy; later edits reach only the submissions.
        http2_->setProxy(loaded.proxyServer, options_->proxyPortNumber());
        pageBuilder_->setForward(loaded.pbForward);
        requestTimeout_ = loaded.requestTimeout;
        transferDeadline_ = loaded.transferDeadline;
        updateTls_ = loaded.updateTls;
        setTransferLimits(transferLimitsFor(loaded));
    } catch (const std::exception& error) {
        host_.showError(error.what());
    }
}

// The version file names the program version that the engine data was made for. A different
// one is announced once; the file then holds this program's version.
void TForm1::checkDataVersion() {
    IniFile ini(baseDir_ / kVersionFile);
    // An entry that is absent reads as an empty text and so counts as different too.
    const std::string version = ini.readString("VERSION", "version", "");
    if (version != kVersion) {
        host_.showMessage("You are running an outdated version of Torvane.  Please visit Quillon "
                          "at " +
                          std::string(kMakerHomePage) + " to get version " + version +
                          ".  This message will display only once.");
    }
    // Written whether or not the versions differed. With "2.05" in the file and a program at 2.04,
    // the message names 2.05, the file then holds 2.04, and the next start finds them equal.
    ini.writeString("VERSION", "version", kVersion);
    ini.save();
}

std::filesystem::path TForm1::baseDir() const {
    return baseDir_;
}

SiteRecord TForm1::siteRecord() const {
    return siteData_->record();
}

void TForm1::setSiteRecord(const SiteRecord& record) {
    siteData_->setRecord(record);
}

void TForm1::setLastRunText(const QString& text) {
    siteData_->setLastRunText(text);
}

// The Options page knows only its own boxes; the values kept elsewhere are added here, so this is
// the result to save. Saving the page's own settings would put defaults in those four places.
AppSettings TForm1::settings() const {
    AppSettings result = options_->settings();
    result.pbForward = pageBuilder_->forward();
    result.requestTimeout = requestTimeout_;
    result.transferDeadline = transferDeadline_;
    result.updateTls = updateTls_;
    return result;
}

int TForm1::proxyPortNumber() const {
    return options_->proxyPortNumber();
}

// The Options page calls this from its text handlers, so it must work while settings are still
// being loaded. Both values are read afresh, and http2_ is left alone.
void TForm1::applyProxy() {
    submit_->runner().setProxy(options_->proxyServer(), proxyPortNumber());
}

const EngineList& TForm1::enginesToSubmit() const {
    return engines_->chosen();
}

// This reaches only a batch window that exists now; one opened later gets its state from
// BatchRun1Click.
void TForm1::setEngineButtonsEnabled(bool enabled) {
    engines_->setButtonsEnabled(enabled);
    if (autobatch_)
        autobatch_->setSubmitEnabled(enabled);
}

QtHost& TForm1::host() {
    return host_;
}

HttpTransport& TForm1::rankTransport() {
    return *http2_;
}

SubmitTab* TForm1::submitTab() {
    return submit_;
}

// The enumerators double as tab indexes, so their order must match the addTab calls: Page::Submit
// is 2, the third tab added. Asking for the page already shown emits no change, and
// PageControl1Change does not run.
void TForm1::showPage(Page page) {
    pageControl_->setCurrentIndex(static_cast<int>(page));
}

void TForm1::PageControl1Change(int index) {
    const QString url = qs(siteRecord().url);
    if (!url.isEmpty() && url != QLatin1String("http://")) {
        // The picker is found by its object name; under another name this step would be skipped
        // without a message.
        if (auto* picker = submit_->findChild<QComboBox*>(QStringLiteral("sitestosubmitcb"))) {
            picker->setEditText(url);
            // Show the start of a long address rather than its end.
            if (picker->lineEdit())
                picker->lineEdit()->setCursorPosition(0);
        }
    }
    search_->reloadSites();
    // Listeners are told before the page's own entry work below, so they see the reloaded site
    // lists but not yet what tabEntered does.
    emit pageChanged(index);
    if (index == static_cast<int>(Page::Submit)) {
        if (!submitEntryHeld_)
            submit_->tabEntered();
    } else if (index == static_cast<int>(Page::PageBuilder)) {
        pageBuilder_->TabSheet4Enter();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // must not touch the field.
    if (!event->spontaneous() && siteRecord().url1.empty()) {
        // The whole record is read and written back because setSiteRecord overwrites every Site
        // Data control; a fresh record would blank the others.
        SiteRecord record = siteRecord();
        record.url1 = "http://";
        setSiteRecord(record);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageControl_->tabBar() && event->type() == QEvent::FocusIn)
        engines_->showAvailableCount();
    // The application filter sees events for objects that are not widgets as well, so the type is
    // checked before the cast below.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Accepts this window and windows parented directly to it; F1 anywhere else takes its
        // normal course.
        if (widget->window() == this || widget->window()->parentWidget() == this) {
            showContextHelp(QApplication::focusWidget() ? QApplication::focusWidget() : widget);
            // The key press stops here. Passed on, an unhandled F1 would travel to the parent
            // widgets and open the help again for each of them.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showContextHelp(const QWidget* focused) {
    openHelp(helpContext(focused));
}

void TForm1::openHelp(int context) {
    try {
        // If this throws "No browser", the user reads "No browser. The help is the page", followed
        // by the path and the advice to open it.
        host_.openBrowser(bytes(helpUrl(baseDir_, context)));
    } catch (const std::runtime_error& error) {
        // A desktop without a browser still has the page: say where it is.
        host_.showMessage(std::string(error.what()) + ". The help is the page " +
                          bytes(helpPagePath(baseDir_)) + "; open it in any browser.");
    }
}

void TForm1::UpdatebtnClick() {
    Tftpform form(baseDir_, host_, this);
    // Default settings serve as a carrier for the stored text, since updateTlsRequired takes a
    // whole settings object. The result must be set before exec, which does not return until the
    // window has closed.
    AppSettings tls;
    tls.updateTls = updateTls_;
    form.dataUpdate().setTlsRequired(updateTlsRequired(tls));
    form.exec();
}

void TForm1::updatefilesClick() {
    UpdatebtnClick();
}

// One window at a time: the menu brings an open one to the front with its list read again (one
// hidden by the run it started is on its way out, so a new one opens).
void TForm1::BatchRun1Click() {
    if (autobatch_ && autobatch_->isVisible()) {
        autobatch_->readFiles();
    } else {
        autobatch_ = new Tautobatch(this);
        // A submission may already be under way, and its call to setEngineButtonsEnabled came
        // before this window existed.
        autobatch_->setSubmitEnabled(!submit_->running());
    }
    autobatch_->show();
    autobatch_->raise();
    autobatch_->activateWindow();
}

Tautobatch* TForm1::autobatch() const {
    return autobatch_;
}

void TForm1::Exit1Click() {
    // Goes through closeEvent, so leaving by the menu stops running work and saves just as the
    // close button does.
    close();
}

void TForm1::Help2Click() {
    openHelp(0);
}

void TForm1::TorvaneHomePage1Click() {
    host_.openBrowser(kProductHomePage);
}

void TForm1::QuillonHomePage1Click() {
    host_.openBrowser(kMakerHomePage);
}

void TForm1::AboutTorvane1Click() {
    TAboutBox about(this);
    about.exec();
}

void TForm1::openDebugWindow() {
    debugFlag_ = true;
    auto* window = new Tdebugfrm(this);
    // The sink below writes to whichever window this points to, so a second call moves the output
    // to the new window. Once that window is destroyed the pointer is null and the data is
    // dropped.
    lastDebugWindow_ = window;
    window->show();
    host_.setTransferSink([this](TransferEvent event, std::string_view data) {
        if (lastDebugWindow_)
            lastDebugWindow_->transfer(event, data);
    });
}

Tdebugfrm* TForm1::lastDebugWindow() const {
    return lastDebugWindow_;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A run or a rank check in progress ends here rather than going on behind a closed window.
    if (submit_->running())
        submit_->BitBtn2Click();
    ranking_->abandonCheck();
    options_->indexNowGroup()->abandonCheck();
    // Saving follows the stops above. Its errors are shown but do not keep the window open, as the
    // event is accepted either way.
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    // Each write is passed in as a callable and gets its own try block. Catching here also keeps
    // the exception from leaving closeEvent, since Qt does not support exceptions passing through
    // its event handling.
    const auto attempt = [this](auto&& write) {
        try {
            write();
        } catch (const std::exception& error) {
            host_.showError(error.what());
        }
    };
    attempt([&] { saveCustomMessage(baseDir_, bytesList(options_->customMessage())); });
    attempt([&] { SettingsStore().save(settings()); });
    attempt([&] { ProfileStore(baseDir_).writeLastSite(siteRecord()); });
}

} // namespace torvane::ui
