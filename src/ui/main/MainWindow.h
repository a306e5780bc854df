#pragma once

#include "engines/EngineList.h"
#include "host/QuietHost.h"
#include "settings/AppSettings.h"
#include "site/SiteRecord.h"
#include "ui/common/QtHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <filesystem>
#include <memory>

class QTabWidget;

namespace torvane {
class HttpTransport;
}

namespace torvane::ui {

class EnginesPage;
class OptionsPage;
class PageBuilderPage;
class RankingPage;
class SearchPage;
class SiteDataPage;
class SubmitTab;
class Tautobatch;
class Tdebugfrm;

// The main window: seven tabs and a menu. Its controls are the program's state: the Site Data
// fields are the current site, the Options boxes are the settings, the lists are the engine
// choice and the sites to submit.
//
// Creating the window builds the controls; `FormCreate` then does the start-up work (settings,
// categories, engines, last site, data version, custom message, user engines). Closing it saves
// the custom message, the settings and the last site.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kVersion = "2.04";
    static constexpr const char* kVersionFile = "data/tvversion.tvx";
    static constexpr const char* kProductHomePage = "https://torvane.example/torvane/";
    static constexpr const char* kMakerHomePage = "https://torvane.example/";

    // The tabs, left to right.
    enum class Page { SiteData, Engines, Submit, PageBuilder, Search, Ranking, Options };

    explicit TForm1(std::filesystem::path baseDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up work. Messages it shows go through `host()`, so a test sets its sinks first.
    void FormCreate();

    std::filesystem::path baseDir() const;
    // The Site Data controls as a record (url as the hidden box holds it).
    torvane::SiteRecord siteRecord() const;
    // Writes every Site Data control.
    void setSiteRecord(const torvane::SiteRecord& record);
    void setLastRunText(const QString& text); // lastruntext
    // The Options controls (and forwardcheck) as settings.
    torvane::AppSettings settings() const;
    // The proxy port the HTTP clients use: the last whole number `proxyport` held (80 at first);
    // `settings().proxyPort` is the box's text as typed.
    int proxyPortNumber() const;
    // Copies the proxy boxes into the submission transport (at start-up, and at every change of
    // `proxyserver` or of `proxyport` to a whole number, during a run too).
    void applyProxy();
    const EngineList& enginesToSubmit() const; // ListBox2 in order
    // Button1, Button2, BitBtn5, Button3.
    void setEngineButtonsEnabled(bool enabled);
    QtHost& host();
    // The second HTTP client, the rank check's (the submission run has its own). Its proxy is
    // the one the settings named at start-up; its traffic never reaches the responses window.
    torvane::HttpTransport& rankTransport();
    SubmitTab* submitTab();

    // Set by Import and AutoRun just before it starts a run; read and cleared by the run.
    bool startedByBatch = false;
    // While held, showing the Submit tab does not add the current site to the sites to submit
    // (Import and AutoRun decides that list itself).
    void setSubmitEntryHeld(bool held) { submitEntryHeld_ = held; }

    SiteDataPage* siteDataPage() const { return siteData_; }
    EnginesPage* enginesPage() const { return engines_; }
    OptionsPage* optionsPage() const { return options_; }
    RankingPage* rankingPage() const { return ranking_; }
    SearchPage* searchPage() const { return search_; }
    PageBuilderPage* pageBuilderPage() const { return pageBuilder_; }
    QTabWidget* pageControl() const { return pageControl_; }
    void showPage(Page page);

    // The data update window, modal; destroyed when it closes.
    void UpdatebtnClick();

    // The About box's Debug: from now on the raw HTTP answers go to a new responses window.
    void openDebugWindow();
    bool debugFlag() const { return debugFlag_; }
    Tdebugfrm* lastDebugWindow() const;

    // Menu and help.
    void updatefilesClick();    // File > Update Data Files: as the Options tab's Update Engine Data
    void BatchRun1Click();      // Import and AutoRun
    void SubmitSitemap1Click(); // Submit Sitemap (IndexNow)...: the sitemap dialog
    Tautobatch* autobatch() const;
    void Exit1Click();
    void Help2Click();
    void TorvaneHomePage1Click();
    void QuillonHomePage1Click();
    void AboutTorvane1Click();
    // F1: the help page at the section of the focused control.
    void showContextHelp(const QWidget* focused);
    // Opens the help page at a section (0: its top); without a browser, says where it is.
    void openHelp(int context);

    // The close's work: custom message, settings, last site (each error is shown, and the
    // others are still saved).
    void FormClose();

signals:
    // The user moved to another tab (after the window's own housekeeping). The Submit tab shows
    // its engine count anew (Label2, ledn1) on it.
    void pageChanged(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void PageControl1Change(int index);
    void loadSettings();
    void checkDataVersion();

    std::filesystem::path baseDir_;
    QtHost host_;
    torvane::QuietHost rankHost_{host_};
    std::unique_ptr<torvane::HttpTransport> http2_;
    QTabWidget* pageControl_;
    SiteDataPage* siteData_;
    EnginesPage* engines_;
    SubmitTab* submit_;
    PageBuilderPage* pageBuilder_;
    SearchPage* search_;
    RankingPage* ranking_;
    OptionsPage* options_;
    bool debugFlag_ = false;
    QPointer<Tdebugfrm> lastDebugWindow_;
    QPointer<Tautobatch> autobatch_;
    bool submitEntryHeld_ = false;
    // RequestTimeout, TransferDeadline and UpdateTls have no control: the window keeps the stored
    // texts and writes them back.
    std::string requestTimeout_ = torvane::AppSettings{}.requestTimeout;
    std::string transferDeadline_ = torvane::AppSettings{}.transferDeadline;
    std::string updateTls_ = torvane::AppSettings{}.updateTls;
};

} // namespace torvane::ui
