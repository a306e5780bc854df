/*
 * Builds the tab that checks a site's position in search engines, and serves as the view of that
 * check. rankbtnClick hands this page to a RankCheck, whose view methods at the end read the
 * fields and ticked engines and set captions, lamps and positions. The results live in the rows
 * themselves, and rankResult reads them back for the text, HTML and e-mail reports. Engines come
 * in two groups, a fixed set joined to its tables by index and the defined ones found when the
 * page is built.
 */
#include "ui/ranking/RankingPage.h"

#include "history/RankChart.h"
#include "history/RankHistorySink.h"
#include "net/ParallelHttp.h"
#include "ranking/RankCheck.h"
#include "ranking/RankDefinition.h"
#include "reports/EmailSend.h"
#include "reports/RankingReport.h"
#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "ui/common/Captions.h"
#include "ui/common/HelpContext.h"
#include "ui/common/StatusWidgets.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"
#include "ui/options/OptionsPage.h"
#include "ui/ranking/RankHistoryWindow.h"
#include "ui/reports/EmailReportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace torvane::ui {

namespace {

constexpr int kHelp = 2004;

// An editable combo box that says when its list is about to drop down, so the list can be
// refreshed first.
class DropDownComboBox : public QComboBox {
public:
    explicit DropDownComboBox(std::function<void()> dropDown, QWidget* parent = nullptr)
        : QComboBox(parent), dropDown_(std::move(dropDown)) {}

    void showPopup() override {
        // The callback runs before the base class opens the list, so the entries it adds already
        // show in this popup. It must hold a function, as calling an empty std::function throws.
        dropDown_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> dropDown_;
};

// The engines' rows: check box, lamp and display names.
struct RowNames {
    const char* box;
    const char* lamp;
    const char* digit;
};

// The order must be that of kRankEngines: the constructor joins the two by index, so entry i names
// the widgets whose first caption is kRankEngines[i].initialStatus.
constexpr std::array<RowNames, kRankEngineCount> kRowNames = {{
    {"iscb", "isled", "isdigit"},
    {"yhcb", "yhled", "yhdigit"},
    {"avcb", "avled", "avdigit"},
    {"aolcb", "aolled", "aoldigit"},
    {"lycb", "lyled", "lydigit"},
    {"excb", "exled", "exdigit"},
    {"hbcb", "hbled", "hbdigit"},
    {"wccb", "wcled", "wcdigit"},
}};

// The longest caption a row shows while a check runs, so the row never has to grow.
constexpr const char* kWidestCaption = "Checking Alta Vista results 491 to 500";

QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* result = new QPushButton(QString::fromLatin1(text), parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

// The form is kept as a plain pointer and is asked for its base directory during construction, so
// it must be able to answer by then. The engine definitions are listed only here; a definition
// added later gets no row on this page.
RankingPage::RankingPage(TForm1* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("TabSheet5");

    sitetorankedit_ = describe(new DropDownComboBox([this] { sitetorankeditDropDown(); }, this),
                               "sitetorankedit", "Enter your website here.", kHelp);
    sitetorankedit_->setEditable(true);
    // Return in the box does not add the typed text to the list; the entries come from
    // sitetorankeditDropDown alone.
    sitetorankedit_->setInsertPolicy(QComboBox::NoInsert);
    sitetorankedit_->setEditText(QString());
    keyphraseedit_ = describe(new QLineEdit(this), "keyphraseedit",
                              "Enter a search phrasee or keyword(s).", kHelp);
    depthedit_ = describe(new QComboBox(this), "depthedit", "", kHelp);
    depthedit_->setEditable(true);
    depthedit_->setInsertPolicy(QComboBox::NoInsert);
    // Offers 50, 100 and so on up to 500, ten entries. The box is editable, so other depths can be
    // typed; depthText and rankResult hand the depth on as text and apply no range.
    for (int depth = 50; depth <= 500; depth += 50)
        depthedit_->addItem(QString::number(depth));
    depthedit_->setEditText(QStringLiteral("50"));
    auto* explanation = new QLabel(
        QStringLiteral("A depth value of 50 will cause Torvane to look for your site in the first "
                       "50 results of each engine."),
        this);
    explanation->setWordWrap(true);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(4);
    fields->addWidget(caption("&Website:", sitetorankedit_), 0, 0);
    fields->addWidget(sitetorankedit_, 0, 1, 1, 2);
    fields->addWidget(caption("Search &Phrase:", keyphraseedit_), 1, 0);
    fields->addWidget(keyphraseedit_, 1, 1, 1, 2);
    fields->addWidget(caption("Search &Depth:", depthedit_), 2, 0);
    fields->addWidget(depthedit_, 2, 1);
    fields->addWidget(explanation, 3, 0, 1, 3);
    fields->setColumnStretch(2, 1);

    auto* rowsLayout = new QGridLayout;
    rowsLayout->setHorizontalSpacing(8);
    rowsLayout->setVerticalSpacing(3);
    auto* engines = new QGroupBox(QStringLiteral("Engines"), this);
    const int captionWidth = fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestCaption));
    for (size_t i = 0; i < kRankEngineCount; ++i) {
        Row& r = rows_[i];
        // The caption of the check box doubles as the engine's status line: setEngineStatus
        // replaces it, and rankResult reads it back as the status for the reports.
        r.box = describe(new QCheckBox(QString::fromLatin1(kRankEngines[i].initialStatus), engines),
                         kRowNames[i].box, "", kHelp);
        r.box->setMinimumWidth(captionWidth + 30);
        r.lamp = new StatusLamp(engines);
        r.lamp->setObjectName(QString::fromLatin1(kRowNames[i].lamp));
        r.digit = new LedCounter(engines);
        r.digit->setObjectName(QString::fromLatin1(kRowNames[i].digit));
        const int line = static_cast<int>(i);
        rowsLayout->addWidget(r.box, line, 0);
        rowsLayout->addWidget(r.lamp, line, 1);
        rowsLayout->addWidget(r.digit, line, 2);
    }
    // The engines of data/rank follow, each with the same row.
    for (const std::string& name : RankDefinition::names(form_->baseDir())) {
        DefinedRow r;
        r.name = name;
        // Set before the load, because an exception there skips the assignment and leaves this
        // value standing. The row is made either way, so one unreadable definition does not take
        // the others from the tab.
        r.caption = name;
        try {
            r.caption = RankDefinition::load(form_->baseDir(), name).caption;
        } catch (const std::exception&) {
            // Listed under its name; a check says what is wrong with the file.
        }
        // Spaces are dropped for the object names: an engine "My Engine" gets "rankcb_MyEngine",
        // "rankled_MyEngine" and "rankdigit_MyEngine".
        const QString id = qs(name).remove(' ');
        r.box = new QCheckBox(qs("Check " + r.caption), engines);
        r.box->setObjectName("rankcb_" + id);
        setHelpContext(r.box, kHelp);
        // A reason can be long: the row keeps its width, and the tip holds the whole caption.
        r.box->setMinimumWidth(captionWidth + 30);
        // Ignored makes the layout disregard the width the caption asks for, so a long status
        // cannot push the lamp and counter aside. The minimum width set above still holds.
        r.box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        r.lamp = new StatusLamp(engines);
        r.lamp->setObjectName("rankled_" + id);
        r.digit = new LedCounter(engines);
        r.digit->setObjectName("rankdigit_" + id);
        const int line = static_cast<int>(kRankEngineCount + definedRows_.size());
        rowsLayout->addWidget(r.box, line, 0);
        rowsLayout->addWidget(r.lamp, line, 1);
        rowsLayout->addWidget(r.digit, line, 2);
        definedRows_.push_back(std::move(r));
    }
    rowsLayout->setColumnStretch(0, 1);
    if (definedRows_.empty()) {
        engines->setLayout(rowsLayout);
    } else {
        // The eight rows and the defined ones are more than the tab's height holds: they scroll.
        auto* rows = new QWidget;
        // The row widgets were created as children of the group box; setLayout makes them children
        // of this inner widget, which is what lets them scroll with it.
        rows->setLayout(rowsLayout);
        auto* scroll = new QScrollArea(engines);
        scroll->setObjectName("rankenginescroll");
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(rows);
        // These two calls must follow setWidget, which turns the inner widget's background fill
        // on. With both fills off, the group box's own background shows behind the rows.
        scroll->viewport()->setAutoFillBackground(false);
        rows->setAutoFillBackground(false);
        auto* inside = new QVBoxLayout(engines);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(scroll);
    }

    rankbtn_ = button(this, "rankbtn", "&Rank Site");
    auto* textReport = button(this, "ranktextbtn", "&TEXT Report");
    auto* htmlReport = button(this, "rankhtmlbtn", "&HTML Report");
    auto* mailReport = button(this, "rankemailbtn", "&EMAIL Report");
    auto* history = button(this, "rankhistbtn", "Hi&story...");
    history->setToolTip(QStringLiteral("The results of earlier checks, and a chart of them"));
    connect(history, &QPushButton::clicked, this, &RankingPage::rankhistbtnClick);
    connect(rankbtn_, &QPushButton::clicked, this, &RankingPage::rankbtnClick);
    connect(textReport, &QPushButton::clicked, this, &RankingPage::ranktextbtnClick);
    connect(htmlReport, &QPushButton::clicked, this, &RankingPage::rankhtmlbtnClick);
    connect(mailReport, &QPushButton::clicked, this, &RankingPage::rankemailbtnClick);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(rankbtn_);
    buttons->addWidget(history);
    buttons->addStretch(1);
    for (QPushButton* report : {textReport, htmlReport, mailReport})
        buttons->addWidget(report);

    auto* middle = new QHBoxLayout;
    middle->addWidget(engines, 1);
    middle->addLayout(buttons);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);
    page->addLayout(fields);
    page->addLayout(middle, 1);
}

// Defined in this file because destroying the owned RankCheck and ParallelHttp needs their
// complete types, which the includes above supply.
RankingPage::~RankingPage() = default;

// Takes everything from the page at the moment of the call, so a call during a check returns the
// rows as far as they have got, with busy set where a lamp is lit.
RankResult RankingPage::rankResult() const {
    RankResult result;
    result.site = bytes(sitetorankedit_->currentText());
    result.keywords = bytes(keyphraseedit_->text());
    result.depth = bytes(depthedit_->currentText());
    for (size_t i = 0; i < kRankEngineCount; ++i) {
        RankEngine& engine = result.engines[i];
        const Row& r = rows_[i];
        engine.selected = r.box->isChecked();
        engine.status = bytes(r.box->text());
        engine.busy = r.lamp->isLit();
        engine.setPosition(r.digit->value());
    }
    for (const DefinedRow& r : definedRows_) {
        DefinedRankRow row;
        row.name = r.name;
        row.caption = r.caption;
        row.selected = r.box->isChecked();
        row.status = bytes(r.box->text());
        row.busy = r.lamp->isLit();
        // The counter alone cannot tell the outcomes apart, since setDefinedEngineResult shows 0
        // for each kind but Found; the stored kind keeps the difference for the reports.
        row.kind = r.kind;
        row.setPosition(r.digit->value());
        result.defined.push_back(std::move(row));
    }
    return result;
}

// False before the first click on Rank Site too, when no RankCheck exists yet.
bool RankingPage::running() const {
    return check_ && check_->running();
}

// Does nothing before the first check. The RankCheck object is kept, and the next click on Rank
// Site uses it again.
void RankingPage::abandonCheck() {
    if (check_)
        check_->abandon();
}

void RankingPage::rankbtnClick() {
    // A click can arrive while run() below is still at work further up the stack. It is dropped
    // here, before the button or the sinks of the running check are touched.
    if (running())
        return;
    // Both objects are made on the first click and reused by later ones, while the history sink
    // and the settings are supplied anew for each run.
    if (!check_) {
        check_ = std::make_unique<RankCheck>(form_->baseDir(), form_->host(), *this,
                                             form_->rankTransport());
        // Its traffic stays out of the HTTP responses window, as the check's own client's does:
        // a parallel exchange reports none.
        parallel_ = std::make_unique<ParallelHttp>(form_->host());
        parallel_->setProxy(form_->settings().proxyServer, form_->proxyPortNumber());
        // The check gets a plain pointer and parallel_ keeps the ownership, so the ParallelHttp
        // has to exist for as long as the check may use it.
        check_->setParallelHttp(parallel_.get());
    }
    // A second check started from inside the first would scan the same page buffer.
    rankbtn_->setEnabled(false);
    // Every engine's result goes into the history; a history that cannot take them (locked,
    // damaged) is said once the check is over, and the check itself is not held up.
    RankHistorySink history(RankHistory::fileIn(form_->baseDir()),
                            [this] { return form_->host().now(); });
    // One object serves both roles: it stores the results and counts the requests, which is why
    // the message further down speaks of both.
    check_->setResultSink(&history);
    check_->setRequestLedger(&history);
    // An exception from the settings or the run is shown and goes no further, so control still
    // reaches the lines that detach the sink and enable the button again.
    try {
        check_->setSettings(form_->settings());
        check_->run();
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
    }
    // The sink is a local object and ends with this function, while check_ lives on. Both pointers
    // are cleared first, or the check would be left pointing at a destroyed object.
    check_->setResultSink(nullptr);
    check_->setRequestLedger(nullptr);
    if (history.error())
        form_->host().showMessage("The rank history could not be used (the results were not "
                                  "stored, the requests not counted): " +
                                  *history.error());
    rankbtn_->setEnabled(true);
}

void RankingPage::sitetorankeditDropDown() {
    // Read anew each time the list drops down, so sites stored since the last time appear. When no
    // list can be read, the present entries and text stay as they are.
    const auto urls = readLineList(ProfileStore(form_->baseDir()).file(ProfileStore::kUrlsFile));
    if (!urls)
        return;
    // Clearing an editable combo box also empties its text, and adding entries to an empty one
    // selects the first of them. The typed text is therefore saved here and put back last.
    const QString typed = sitetorankedit_->currentText();
    sitetorankedit_->clear();
    sitetorankedit_->addItems(qsList(*urls));
    sitetorankedit_->setEditText(typed);
}

void RankingPage::saveReport(bool html) {
    Host& host = form_->host();
    const std::optional<std::string> chosen =
        host.chooseSaveFile(html ? rankHtmlChoice() : rankTextChoice());
    // No value means that no file was chosen, and nothing is written. The rows are read only after
    // this dialog, so the report shows them as they stand once the file is known.
    if (!chosen)
        return;
    try {
        if (html) {
            // Held in a variable because it is used twice: as the body of the report, and for the
            // site and phrase that pick the chart. Both thus come from one reading of the page.
            const RankResult result = rankResult();
            wrhtm(host, form_->settings(), result, *chosen,
                  rankChartFor(form_->baseDir(), result.site, result.keywords));
        } else {
            ranktxt(host, form_->settings(), rankResult(), *chosen);
        }
    } catch (const std::exception& error) {
        host.showError(error.what());
    }
}

void RankingPage::ranktextbtnClick() {
    saveReport(false);
}

void RankingPage::rankhtmlbtnClick() {
    saveReport(true);
}

void RankingPage::rankhistbtnClick() {
    // The window lives only for this call, as exec() returns when it is closed. Each opening
    // therefore starts from the site and phrase now on the tab, not from the filter used last
    // time.
    Trankhistory window(form_->baseDir(), siteText(), keywordsText(), this);
    window.exec();
}

void RankingPage::rankemailbtnClick() {
    Host& host = form_->host();
    // One copy serves both the check below and the dialog, so the dialog works with the very
    // values that passed.
    const AppSettings settings = form_->settings();
    if (!checkEmailSettings(host, settings))
        return;
    EmailReportInputs inputs;
    inputs.customMessage = bytesList(form_->optionsPage()->customMessage());
    // Date and time are formatted from a single reading of the clock. With two readings, a report
    // made at 23:59:59 could pair one day's date with the next day's time.
    const Host::TimePoint now = host.now();
    inputs.date = host.shortDate(now);
    inputs.time = host.longTime(now);
    // Read before the dialog opens and moved into it, so the mailed report keeps these results
    // whatever the rows show later.
    inputs.rank = rankResult();
    Temailreport dialog(host, settings, EmailReportKind::Ranking, std::move(inputs), this);
    dialog.exec();
}

// RankView

std::string RankingPage::siteText() {
    return bytes(sitetorankedit_->currentText());
}

std::string RankingPage::keywordsText() {
    return bytes(keyphraseedit_->text());
}

void RankingPage::setKeywordsText(const std::string& text) {
    keyphraseedit_->setText(qs(text));
}

std::string RankingPage::depthText() {
    return bytes(depthedit_->currentText());
}

bool RankingPage::engineSelected(RankEngineId engine) {
    return row(engine).box->isChecked();
}

void RankingPage::setEngineStatus(RankEngineId engine, const std::string& caption) {
    row(engine).box->setText(qs(caption));
}

void RankingPage::setEngineBusy(RankEngineId engine, bool lit) {
    row(engine).lamp->setLit(lit);
}

void RankingPage::setEnginePosition(RankEngineId engine, int position) {
    row(engine).digit->setValue(position);
}

size_t RankingPage::definedEngineCount() {
    // Valid indexes for the methods below run from 0 to this count less one, in the order in which
    // the constructor listed the definitions. The count stays the same once the page is built, and
    // at() throws std::out_of_range for an index beyond it.
    return definedRows_.size();
}

std::string RankingPage::definedEngineName(size_t index) {
    return definedRows_.at(index).name;
}

bool RankingPage::definedEngineSelected(size_t index) {
    return definedRows_.at(index).box->isChecked();
}

void RankingPage::setDefinedEngineStatus(size_t index, const std::string& caption) {
    definedRows_.at(index).box->setText(qs(caption));
    // Set together with the caption, so the tip never lags behind the status; the row's fixed
    // share of the width may cut the caption short.
    definedRows_.at(index).box->setToolTip(qs(caption));
}

void RankingPage::setDefinedEngineBusy(size_t index, bool lit) {
    definedRows_.at(index).lamp->setLit(lit);
}

void RankingPage::setDefinedEngineResult(size_t index, EngineRankResult::Kind kind, int position) {
    DefinedRow& r = definedRows_.at(index);
    // The kind is stored for rankResult, and the position counts only when the site was found:
    // Found with 37 shows 37, while another kind shows 0 whatever position comes with it. This
    // also wipes the number of an earlier check.
    r.kind = kind;
    r.digit->setValue(kind == EngineRankResult::Kind::Found ? position : 0);
}

} // namespace torvane::ui
