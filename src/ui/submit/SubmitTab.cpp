/*
 * Holds the list of sites to submit, starts and steers the run, and displays its progress and
 * reports. sites_ is the master copy behind the visible site list, which is refilled from it after
 * changes. The SubmissionRunner is made on first use and is given this tab; commands go to it
 * through run, cancel, skip and pause, while showRun paints the state of a run and the functions
 * after it pass on the form's site, settings and messages. buttonsRunning_ remembers which set of
 * buttons is enabled, so that the start and end of a run switch them once.
 */
#include "ui/submit/SubmitTab.h"

#include "batch/BatchLists.h"
#include "reports/EmailSend.h"
#include "reports/SubmissionReport.h"
#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "submit/SubmissionRunner.h"
#include "ui/batch/BatchDialogs.h"
#include "ui/common/HelpContext.h"
#include "ui/common/StatusWidgets.h"
#include "ui/common/Text.h"
#include "ui/engines/EngineListModel.h"
#include "ui/main/MainWindow.h"
#include "ui/options/OptionsPage.h"
#include "ui/reports/EmailReportDialog.h"
#include "ui/submit/PauseDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace torvane::ui {

namespace {

// Brings a list widget from `shown` to `now`. The run's steps add or remove one entry at a time;
// those touch one item, anything else refills the list.
void syncList(QListWidget* list, std::vector<std::string>& shown,
              const std::vector<std::string>& now) {
    // `shown` must match the widget's items one for one, because the widget itself is not read
    // here. An item changed elsewhere would put the indexes below out of step.
    if (shown == now)
        return;
    // `longer` is `shorter` with one entry more at `first` when the tails after it agree.
    const auto oneMore = [](const std::vector<std::string>& longer,
                            const std::vector<std::string>& shorter, size_t& first) {
        // This test also keeps std::mismatch in range, as `longer` then has an element for each
        // one in `shorter`.
        if (longer.size() != shorter.size() + 1)
            return false;
        // The search stops at the first difference or at the end of `shorter`. For {a, c} against
        // {a, b, c} it gives 1; for {a, c} against {a, c, d} it gives 2, an entry added at the
        // end.
        first = static_cast<size_t>(
            std::mismatch(shorter.cbegin(), shorter.cend(), longer.cbegin()).first -
            shorter.cbegin());
        // With {a, c}, {a, b, c} and first = 1, the tail {c} is compared with `longer` from index
        // 2 and agrees. For {a, c} and {a, b, d} it would not, and the list is refilled.
        return std::equal(shorter.cbegin() + static_cast<std::ptrdiff_t>(first), shorter.cend(),
                          longer.cbegin() + static_cast<std::ptrdiff_t>(first) + 1);
    };
    size_t first = 0;
    if (oneMore(shown, now, first)) {
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete list->takeItem(static_cast<int>(first));
    } else if (oneMore(now, shown, first)) {
        list->insertItem(static_cast<int>(first), qs(now[first]));
    } else {
        list->clear();
        list->addItems(qsList(now));
    }
    // This must follow the update, because the comparison above needs the entries that were on
    // show before.
    shown = now;
}

QColor lampColour(LampColour colour) {
    switch (colour) {
    case LampColour::Red:
        return StatusLamp::kRed;
    case LampColour::Orange:
        return StatusLamp::kOrange;
    case LampColour::Green:
        break;
    }
    // Green leaves the switch and ends here, and so would a value outside the enumeration, so the
    // function returns a colour on all paths.
    return StatusLamp::kGreen;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Returning the widget with its own type lets a control be created, named and assigned in one
// expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The sites list shows this many addresses without scrolling.
constexpr int kSitesShown = 8;

// The height of one row of a list of plain text entries.
int sitesRowHeight(QListWidget* list) {
    // An empty list has no row to measure, so a temporary entry stands in. Its constructor puts it
    // into the list, and deleting it takes it out again.
    auto* probe = new QListWidgetItem(QStringLiteral("http://"), list);
    const int height = list->sizeHintForRow(list->row(probe));
    delete probe;
    return height;
}

QLabel* restingLabel(QWidget* parent, const char* name) {
    auto* label = named(new QLabel(QString::fromLatin1(RunDisplay::kResting), parent), name);
    // Plain text stops QLabel from reading a value that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

SubmitTab::SubmitTab(TForm1* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("TabSheet3");
    buildControls();
    // This call also enables the report buttons, so the loop below has to come after it to turn
    // them off.
    setRunButtons(false);
    // At start-up the report buttons wait for a run to report on.
    for (QPushButton* report : {BitBtn14_, BitBtn13_, BitBtn3_})
        report->setEnabled(false);
    // Every change of tab shows the engine count anew.
    connect(form_, &TForm1::pageChanged, this, [this] {
        Label2_->setText(QStringLiteral("Engines to Submit:"));
        // The count comes from the rows in the list's model, not from the form's engine list, so
        // it agrees with what the list shows.
        ledn1_->setValue(engineModelOf(ListBox3_)->rowCount());
    });
}

// The destructor is defined here because destroying the owned runner needs the complete
// SubmissionRunner type.
SubmitTab::~SubmitTab() = default;

void SubmitTab::buildControls() {
    // The three lists across the top: engines still to submit, successes, failures.
    auto* lists = new QHBoxLayout;
    // Builds one column, caption and counter above the list, and adds it to the right of those
    // before it, so the order of the calls is the order on screen.
    const auto listColumn = [&](QLabel* caption, LedCounter* counter, QListView* list) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* header = new QHBoxLayout;
        header->addWidget(caption);
        header->addStretch();
        header->addWidget(counter);
        column->addLayout(header);
        column->addWidget(list);
        lists->addLayout(column);
    };
    Label2_ = named(new QLabel(QStringLiteral("Engines to Submit"), this), "Label2");
    ledn1_ = named(new LedCounter(this), "ledn1");
    ListBox3_ = newEngineListView(QStringLiteral("ListBox3"), this);
    ListBox3_->setToolTip(QStringLiteral("Listing of all engines that will be submitted."));
    setHelpContext(ListBox3_, 1016);
    listColumn(Label2_, ledn1_, ListBox3_);

    ledn2_ = named(new LedCounter(this), "ledn2");
    successlist_ = named(new QListWidget(this), "successlist");
    setHelpContext(successlist_, 1051);
    listColumn(new QLabel(QStringLiteral("Successful Submissions:"), this), ledn2_, successlist_);

    ledn3_ = named(new LedCounter(this), "ledn3");
    failedlist_ = named(new QListWidget(this), "failedlist");
    setHelpContext(failedlist_, 1018);
    listColumn(new QLabel(QStringLiteral("Failed Submissions:"), this), ledn3_, failedlist_);

    // The sites to submit with the picker and the list buttons.
    sitestosubmitl_ = named(new QLabel(QStringLiteral("Sites to Submit:"), this), "sitestosubmitl");
    sitestosubmitcb_ = named(new QComboBox(this), "sitestosubmitcb");
    sitestosubmitcb_->setEditable(true);
    // Enter in the edit line does not add the typed text to the drop-down. Its entries come from
    // the stored addresses, and an address joins the site list through the Add button.
    sitestosubmitcb_->setInsertPolicy(QComboBox::NoInsert);
    sitestosubmitcb_->setToolTip(QStringLiteral("Select an item to add to the site list"));
    sitestosubmitcb_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The filter catches the focus arriving at the picker, which is the moment its addresses are
    // read again.
    sitestosubmitcb_->installEventFilter(this);
    ListBox4_ = named(new QListWidget(this), "ListBox4");
    setHelpContext(ListBox4_, 1045);
    setHelpContext(sitestosubmitcb_, 1045);
    auto* add = makeButton(this, "siestosubmitaddb", QStringLiteral("Add"));
    auto* remove = makeButton(this, "sitestosubmitRemoveb", QStringLiteral("Remove"));
    auto* saveList = makeButton(this, "BitBtn10", QStringLiteral("Save List"));
    auto* loadList = makeButton(this, "BitBtn9", QStringLiteral("Load List"));
    connect(add, &QPushButton::clicked, this, &SubmitTab::siestosubmitaddbClick);
    connect(remove, &QPushButton::clicked, this, &SubmitTab::sitestosubmitRemovebClick);
    connect(saveList, &QPushButton::clicked, this, &SubmitTab::BitBtn10Click);
    connect(loadList, &QPushButton::clicked, this, &SubmitTab::BitBtn9Click);

    // The sites take the whole width, so that a long address shows whole in the picker and in
    // the list; the list shows eight of them. Add stands beside the picker, the list's own
    // buttons beside the list.
    ListBox4_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ListBox4_->setUniformItemSizes(true);
    // The frame is counted twice, for the top and the bottom edge. With rows of 17 pixels and a
    // frame of 1, the fixed height below is 8 * 17 + 2 = 138.
    const int frame = 2 * ListBox4_->frameWidth();
    ListBox4_->setFixedHeight(kSitesShown * sitesRowHeight(ListBox4_) + frame);
    auto* sites = new QGridLayout;
    sites->setHorizontalSpacing(6);
    sites->setVerticalSpacing(2);
    sites->addWidget(sitestosubmitl_, 0, 0);
    sites->addWidget(sitestosubmitcb_, 1, 0);
    sites->addWidget(add, 1, 1);
    auto* siteButtons = new QVBoxLayout;
    siteButtons->setSpacing(4);
    siteButtons->addWidget(remove);
    siteButtons->addWidget(saveList);
    siteButtons->addWidget(loadList);
    siteButtons->addStretch();
    sites->addWidget(ListBox4_, 2, 0);
    sites->addLayout(siteButtons, 2, 1);
    sites->setColumnStretch(0, 1);

    // The status panel, across the width: the run's status, site and engine on the left, the
    // lamp, the counts and gauges on the right, every row as high as the next.
    auto* panel = named(new QFrame(this), "Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    setHelpContext(panel, 1048);
    statusl_ = named(new BlinkLabel(panel), "statusl");
    statusl_->setText(QString::fromLatin1(RunDisplay::kResting));
    statusl_->setTextFormat(Qt::PlainText);
    beingsubmittedl_ = restingLabel(panel, "beingsubmittedl");
    // A parallel run lists the engines in flight here: cut where the label ends, not mid-name.
    currentenginel_ =
        named(new ElidedLabel(QString::fromLatin1(RunDisplay::kResting), panel), "currentenginel");
    currentenginel_->setTextFormat(Qt::PlainText);
    Led_ = named(new StatusLamp(panel), "Led");
    ledn4_ = named(new LedCounter(panel), "ledn4");
    ledn5_ = named(new LedCounter(panel), "ledn5");
    ledn6_ = named(new LedCounter(panel), "ledn6");
    ledn7_ = named(new LedCounter(panel), "ledn7");
    ProgressBar1_ = named(new Gauge(panel), "ProgressBar1");
    ProgressBar2_ = named(new Gauge(panel), "ProgressBar2");
    // An ignored width keeps a long site address or engine name from widening the panel, and with
    // it the window. The cast gives the braced list one element type.
    for (QLabel* display : {static_cast<QLabel*>(statusl_), beingsubmittedl_, currentenginel_})
        display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (Gauge* gauge : {ProgressBar1_, ProgressBar2_})
        gauge->setMinimumWidth(60);

    auto* status = new QGridLayout(panel);
    status->setContentsMargins(4, 3, 4, 3);
    status->setHorizontalSpacing(6);
    status->setVerticalSpacing(2);
    const auto caption = [panel](const char* text) {
        return new QLabel(QString::fromLatin1(text), panel);
    };
    status->addWidget(caption("Status:"), 0, 0);
    status->addWidget(statusl_, 0, 1);
    status->addWidget(caption("Site:"), 1, 0);
    status->addWidget(beingsubmittedl_, 1, 1);
    status->addWidget(caption("Engine:"), 2, 0);
    status->addWidget(currentenginel_, 2, 1);
    // The lamp closes the status row and parts the counts from it.
    status->addWidget(Led_, 0, 3);
    status->addWidget(caption("Success Count:"), 0, 4);
    status->addWidget(ledn4_, 0, 5);
    auto* failures = new QHBoxLayout;
    failures->setSpacing(6);
    failures->addStretch(1);
    failures->addWidget(caption("Faliure Count:"));
    failures->addWidget(ledn5_);
    status->addLayout(failures, 0, 6);
    status->addWidget(caption("Engines Completed:"), 1, 4);
    status->addWidget(ledn6_, 1, 5);
    status->addWidget(ProgressBar1_, 1, 6);
    status->addWidget(caption("Engines Remaining:"), 2, 4);
    status->addWidget(ledn7_, 2, 5);
    status->addWidget(ProgressBar2_, 2, 6);
    // The counters set the row height, so the rows do not shrink to the height of their captions.
    const int rowHeight = ledn4_->sizeHint().height();
    for (int row = 0; row < 3; ++row)
        status->setRowMinimumHeight(row, rowHeight);
    // The spare width goes to the column with the status, site and engine texts.
    status->setColumnStretch(1, 1);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The report buttons and the run buttons.
    BitBtn14_ = makeButton(this, "BitBtn14", QStringLiteral("HTML"));
    BitBtn13_ = makeButton(this, "BitBtn13", QStringLiteral("Text"));
    BitBtn3_ = makeButton(this, "BitBtn3", QStringLiteral("E-Mail"));
    BitBtn2_ = makeButton(this, "BitBtn2", QStringLiteral("Cancel"));
    skipbtn_ = makeButton(this, "skipbtn", QStringLiteral("Skip"));
    pausebtn_ = makeButton(this, "pausebtn", QStringLiteral("Pause"));
    BitBtn1_ = makeButton(this, "BitBtn1", QStringLiteral("Submit!"));
    connect(BitBtn14_, &QPushButton::clicked, this, &SubmitTab::BitBtn14Click);
    connect(BitBtn13_, &QPushButton::clicked, this, &SubmitTab::BitBtn13Click);
    connect(BitBtn3_, &QPushButton::clicked, this, &SubmitTab::BitBtn3Click);
    connect(BitBtn2_, &QPushButton::clicked, this, &SubmitTab::BitBtn2Click);
    connect(skipbtn_, &QPushButton::clicked, this, &SubmitTab::skipbtnClick);
    connect(pausebtn_, &QPushButton::clicked, this, &SubmitTab::pausebtnClick);
    connect(BitBtn1_, &QPushButton::clicked, this, &SubmitTab::BitBtn1Click);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn14_, BitBtn13_, BitBtn3_})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton* button : {BitBtn2_, skipbtn_, pausebtn_, BitBtn1_})
        buttons->addWidget(button);
    for (QPushButton* button :
         {BitBtn14_, BitBtn13_, BitBtn3_, BitBtn2_, skipbtn_, pausebtn_, BitBtn1_})
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The three result lists take the height the rest leaves.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(3, 4, 3, 4);
    page->setSpacing(3);
    page->addLayout(lists, 1);
    page->addLayout(sites);
    page->addWidget(panel);
    page->addLayout(buttons);
}

SubmissionRunner& SubmitTab::runner() {
    // The runner is made on the first call and kept. The proxy is read from the options at that
    // moment, and later calls return the same runner without reading it again.
    if (!runner_) {
        runner_ = std::make_unique<SubmissionRunner>(form_->baseDir(), form_->host(), *this);
        runner_->setProxy(form_->optionsPage()->proxyServer(), form_->proxyPortNumber());
    }
    return *runner_;
}

bool SubmitTab::running() const {
    // Tests the pointer directly instead of calling runner(), so asking whether a run is on does
    // not create one.
    return runner_ && runner_->running();
}

// The lists

void SubmitTab::showSites() {
    ListBox4_->clear();
    ListBox4_->addItems(qsList(sites_.entries()));
}

void SubmitTab::showEnginesLeft(const EnginesLeft& engines) {
    // The list and its counter are set together here, for an edit of the engine list as well as
    // for the progress of a run.
    engineModelOf(ListBox3_)->show(engines);
    ledn1_->setValue(static_cast<int>(engines.size()));
}

void SubmitTab::appendSite(const std::string& address) {
    sites_.insert(address);
    showSites();
}

void SubmitTab::enginesChanged() {
    const EngineList& engines = form_->enginesToSubmit();
    // The display and the runner get the same list, so what is on screen before a run is what the
    // runner knows to be left. The call below makes the runner if there is none yet.
    showEnginesLeft(EnginesLeft(engines));
    runner().setEnginesLeft(engines);
}

void SubmitTab::tabEntered() {
    // The list is redrawn when addCurrentSite reports a change. A refill drops the user's
    // selection, so entering the tab without a change leaves it alone.
    if (sites_.addCurrentSite(form_->siteRecord().url))
        showSites();
}

void SubmitTab::sitestosubmitcbEnter() {
    const ProfileStore store(form_->baseDir());
    auto urls = readLineList(store.file(ProfileStore::kUrlsFile));
    // With no stored addresses to read, the drop-down and the typed text stay untouched.
    if (!urls)
        return;
    // Clearing the box empties its edit line, and filling it again selects the first entry. The
    // text is saved here and put back last, so a half-typed address survives the refresh.
    const QString typed = sitestosubmitcb_->currentText();
    sitestosubmitcb_->clear();
    sitestosubmitcb_->addItems(qsList(*urls));
    sitestosubmitcb_->setEditText(typed);
}

bool SubmitTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == sitestosubmitcb_)
        sitestosubmitcbEnter();
    // The event is passed on in either case, so the picker still handles its focus as usual.
    return QWidget::eventFilter(watched, event);
}

void SubmitTab::siestosubmitaddbClick() {
    if (sites_.add(bytes(sitestosubmitcb_->currentText())))
        showSites();
}

void SubmitTab::sitestosubmitRemovebClick() {
    const QList<QListWidgetItem*> selected = ListBox4_->selectedItems();
    if (selected.isEmpty()) {
        form_->host().showMessage(QStringLiteral("Attention!"),
                                  QStringLiteral("You must first select an entry."));
        return;
    }
    // The row can serve as index into sites_ because showSites fills the list in the order of
    // entries(). A change to sites_ without a redraw would make this remove the wrong site.
    sites_.removeAt(static_cast<size_t>(ListBox4_->row(selected.first())));
    showSites();
}

void SubmitTab::BitBtn10Click() {
    if (sites_.empty()) {
        form_->host().showMessage("Before saving a batch list, you must add items.");
        return;
    }
    Tsavebatch dialog(form_, sites_.entries(), this);
    dialog.exec();
}

void SubmitTab::BitBtn9Click() {
    if (!BatchLists(form_->baseDir()).indexExists()) {
        form_->host().showMessage("You cannot load a batch list until you save one.");
        return;
    }
    Tloadbatch dialog(form_, this);
    // Cancelling leaves the present sites as they are.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The loaded batch takes the place of the present sites; the two are not merged.
    sites_.replace(dialog.loadedEntries());
    showSites();
}

// The run

void SubmitTab::setRunButtons(bool running) {
    // The flag is set together with the buttons, since showRun and BitBtn1Click compare against it
    // to decide whether a switch is due. Code that enabled the buttons by another way would leave
    // it stale.
    buttonsRunning_ = running;
    BitBtn1_->setEnabled(!running);
    for (QPushButton* control : {BitBtn2_, skipbtn_, pausebtn_})
        control->setEnabled(running);
    for (QPushButton* report : {BitBtn14_, BitBtn13_, BitBtn3_})
        report->setEnabled(!running);
}

void SubmitTab::BitBtn1Click() {
    // The button is disabled during a run, and this test also covers the handler being called
    // directly.
    if (running())
        return;
    // The run works on a copy of the sites and on the engine list of the moment, which no edit
    // changes (ListBox2 gets a new list), so the lists may be edited while it runs.
    const std::vector<std::string> sites = sites_.entries();
    const EngineList engines = form_->enginesToSubmit();
    try {
        runner().run(sites, engines);
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
    }
    // Normally showRun has already put the buttons back on a display that is not running. If an
    // exception came before that, they would stay in their running state, so they are released
    // here along with the form's engine buttons.
    if (buttonsRunning_) {
        setRunButtons(false);
        form_->setEngineButtonsEnabled(true);
    }
}

void SubmitTab::BitBtn2Click() {
    // running() is false when no runner exists yet, so a call at rest does nothing and does not
    // create one. Skip and Pause use the same guard.
    if (running())
        runner().cancel();
}

void SubmitTab::skipbtnClick() {
    if (running())
        runner().skip();
}

void SubmitTab::pausebtnClick() {
    if (running())
        runner().pause();
}

void SubmitTab::showRun(const RunDisplay& display, const SubmissionRun& run) {
    statusl_->setText(qs(display.status));
    statusl_->setBlinking(display.statusBlinking);
    beingsubmittedl_->setText(qs(display.beingSubmitted));
    // A parallel run names the engines awaiting their answers, oldest first; the label shows
    // what fits and its tip the whole list.
    if (display.inFlight.empty()) {
        currentenginel_->setText(qs(display.currentEngine));
        // The tip is emptied so that the names of an earlier parallel display do not linger on a
        // single engine.
        currentenginel_->setToolTip(QString());
    } else {
        QStringList names;
        for (const std::string& name : display.inFlight)
            names << qs(name);
        const QString list = names.join(QStringLiteral(", "));
        // With engines A and B the label reads "2 in flight: A, B" and the tip "A, B". The names
        // go in with the last arg call, so a percent sign and digit inside a name is not taken for
        // a placeholder.
        currentenginel_->setText(QStringLiteral("%1 in flight: %2").arg(names.size()).arg(list));
        currentenginel_->setToolTip(list);
    }
    Led_->setLitColour(lampColour(display.lampColour));
    Led_->setLit(display.lampOn);

    showEnginesLeft(display.enginesLeft);
    // The shown copies are kept between calls, so a step that adds one result inserts one item
    // instead of rebuilding the whole list.
    syncList(successlist_, shownSuccesses_, run.successList);
    syncList(failedlist_, shownFailures_, run.failureList);
    const int successes = static_cast<int>(run.successCount());
    const int failures = static_cast<int>(run.failureCount());
    // Both counts appear twice: above the result list and in the status panel. They are set from
    // the same number, so the two places agree.
    ledn2_->setValue(successes);
    ledn4_->setValue(successes);
    ledn3_->setValue(failures);
    ledn5_->setValue(failures);

    // The maximum is set before the value, so completed and remaining are measured against the
    // range of this run and not of the one before.
    ProgressBar1_->setMaximum(display.gaugeMax);
    ProgressBar2_->setMaximum(display.gaugeMax);
    ProgressBar1_->setValue(run.completed);
    ProgressBar2_->setValue(run.remaining);
    ledn6_->setValue(run.completed);
    ledn7_->setValue(run.remaining);

    // The caption turns red when an automatic mail lacked its settings, and is set back when the
    // run ends.
    if (display.sitesCaptionRed || !display.running) {
        sitestosubmitl_->setText(qs(display.sitesCaption));
        sitestosubmitl_->setStyleSheet(display.sitesCaptionRed ? QStringLiteral("color: red")
                                                               : QString());
    }

    // The buttons are touched when the running state differs from the remembered one: the first
    // running display locks them, the first one at rest releases them, and those between change
    // nothing.
    if (display.running != buttonsRunning_) {
        setRunButtons(display.running);
        form_->setEngineButtonsEnabled(!display.running);
    }
}

SiteRecord SubmitTab::currentSite() {
    return form_->siteRecord();
}

void SubmitTab::setCurrentSite(const SiteRecord& site) {
    form_->setSiteRecord(site);
}

void SubmitTab::loadProfile(const LoadedProfile& profile) {
    // The record and the last-run text belong to the same profile and are set together, as
    // Tsiteload does for a profile picked by hand.
    form_->setSiteRecord(profile.record);
    form_->setLastRunText(qs(profile.lastRunText));
}

AppSettings SubmitTab::settings() {
    return form_->settings();
}

std::vector<std::string> SubmitTab::customMessage() {
    return bytesList(form_->optionsPage()->customMessage());
}

bool SubmitTab::takeStartedByBatch() {
    // The flag is read and cleared in one step, so a batch start is reported once and a later call
    // gets false.
    return std::exchange(form_->startedByBatch, false);
}

void SubmitTab::showPauseDialog() {
    // exec does not return until Resume is pressed, because TPause ignores Escape and closing.
    // There is no other outcome, so the result is not looked at.
    TPause dialog(this);
    dialog.exec();
}

// Reports

void SubmitTab::saveReport(bool html) {
    FileChoice choice;
    if (html)
        choice = {"Save Torvane Report as HTML", "HTML files|*.HTM;*.HTML", "HTM", "report.htm"};
    else
        choice = {"Save Torvane Report as TEXT", "Text files|*.TXT", "TXT", "report.txt"};
    Host& host = form_->host();
    const std::optional<std::string> chosen = host.chooseSaveFile(choice);
    // No chosen file means that nothing is written.
    if (!chosen)
        return;
    // Settings and site are read after the file dialog has closed. They are named locals, which
    // stay alive until the report has been written.
    const AppSettings appSettings = form_->settings();
    const SiteRecord site = form_->siteRecord();
    const ReportContext context{host, form_->baseDir(), appSettings, runner().state(), site};
    try {
        if (html)
            savehtm(context, ReportMode::Manual, *chosen);
        else
            savetext(context, ReportMode::Manual, *chosen);
    } catch (const std::exception& error) {
        host.showError(error.what());
    }
}

void SubmitTab::BitBtn14Click() {
    saveReport(true);
}

void SubmitTab::BitBtn13Click() {
    saveReport(false);
}

void SubmitTab::BitBtn3Click() {
    Host& host = form_->host();
    const AppSettings appSettings = form_->settings();
    // A false result ends the click before any inputs are gathered or the dialog is built.
    if (!checkEmailSettings(host, appSettings))
        return;
    EmailReportInputs inputs;
    inputs.customMessage = customMessage();
    // The date and time are taken when the button is clicked, not when the mail is sent from the
    // dialog.
    inputs.date = host.shortDate(host.now());
    inputs.time = host.longTime(host.now());
    inputs.run = runner().state();
    inputs.site = form_->siteRecord();
    // The inputs are moved into the dialog, so they must not be used after this line.
    Temailreport dialog(host, appSettings, EmailReportKind::Submission, std::move(inputs), this);
    dialog.exec();
}

} // namespace torvane::ui
