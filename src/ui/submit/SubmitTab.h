#pragma once

#include "batch/SitesToSubmit.h"
#include "submit/RunView.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;

namespace torvane {
class SubmissionRunner;
}

namespace torvane::ui {

class BlinkLabel;
class Gauge;
class LedCounter;
class StatusLamp;
class TForm1;

// The Submit tab: engines still to submit, the result lists, the sites to submit, the report
// buttons, the run controls and the status panel. It is the run's view: the run shows itself
// here, and reads the Site Data and Options tabs through the main window.
class SubmitTab : public QWidget, public torvane::RunView {
    Q_OBJECT
public:
    explicit SubmitTab(TForm1* form, QWidget* parent = nullptr);
    ~SubmitTab() override;

    bool running() const;
    // The run, made on first use (the main window's host and base directory are ready by then).
    torvane::SubmissionRunner& runner();

    // The sites to submit as the run takes them (ListBox4).
    const torvane::SitesToSubmit& sitesToSubmit() const { return sites_; }
    // Import and AutoRun: the address goes in even when the list holds it already.
    void appendSite(const std::string& address);

    // RunView
    void showRun(const torvane::RunDisplay& display, const torvane::SubmissionRun& run) override;
    torvane::SiteRecord currentSite() override;
    void setCurrentSite(const torvane::SiteRecord& site) override;
    void loadProfile(const torvane::LoadedProfile& profile) override;
    torvane::AppSettings settings() override;
    std::vector<std::string> customMessage() override;
    void showPauseDialog() override;
    bool takeStartedByBatch() override;

public slots:
    // ListBox2 changed: ListBox3 follows it.
    void enginesChanged();
    // The Submit tab was entered: the current site joins the sites to submit.
    void tabEntered();

    void BitBtn1Click();              // Submit!
    void BitBtn2Click();              // Cancel
    void skipbtnClick();              // Skip
    void pausebtnClick();             // Pause
    void BitBtn14Click();             // HTML report
    void BitBtn13Click();             // Text report
    void BitBtn3Click();              // E-Mail report
    void siestosubmitaddbClick();     // Add
    void sitestosubmitRemovebClick(); // Remove
    void BitBtn10Click();             // Save List
    void BitBtn9Click();              // Load List
    void sitestosubmitcbEnter();      // the picker gets the focus

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showSites();
    void showEnginesLeft(const torvane::EnginesLeft& engines);
    void setRunButtons(bool running);
    void saveReport(bool html);

    TForm1* form_;
    std::unique_ptr<torvane::SubmissionRunner> runner_;
    torvane::SitesToSubmit sites_;
    bool buttonsRunning_ = false;

    // What each list widget shows, so a redraw touches only what changed.
    std::vector<std::string> shownSuccesses_, shownFailures_;

    QLabel* Label2_ = nullptr;
    LedCounter* ledn1_ = nullptr;
    QListView* ListBox3_ = nullptr;
    LedCounter* ledn2_ = nullptr;
    QListWidget* successlist_ = nullptr;
    LedCounter* ledn3_ = nullptr;
    QListWidget* failedlist_ = nullptr;

    QLabel* sitestosubmitl_ = nullptr;
    QComboBox* sitestosubmitcb_ = nullptr;
    QListWidget* ListBox4_ = nullptr;

    BlinkLabel* statusl_ = nullptr;
    QLabel* beingsubmittedl_ = nullptr;
    QLabel* currentenginel_ = nullptr;
    StatusLamp* Led_ = nullptr;
    LedCounter* ledn4_ = nullptr;
    LedCounter* ledn5_ = nullptr;
    LedCounter* ledn6_ = nullptr;
    LedCounter* ledn7_ = nullptr;
    Gauge* ProgressBar1_ = nullptr;
    Gauge* ProgressBar2_ = nullptr;

    QPushButton* BitBtn14_ = nullptr; // HTML
    QPushButton* BitBtn13_ = nullptr; // Text
    QPushButton* BitBtn3_ = nullptr;  // E-Mail
    QPushButton* BitBtn2_ = nullptr;  // Cancel
    QPushButton* skipbtn_ = nullptr;
    QPushButton* pausebtn_ = nullptr;
    QPushButton* BitBtn1_ = nullptr; // Submit!
};

} // namespace torvane::ui
