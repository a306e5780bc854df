/*
 * Collects a sitemap and a choice of engines, builds a job from them and the current settings, and
 * runs it through the submitter. The run is one blocking call inside submitbtnClick, during which
 * the submitter reports back through the private view methods that fill the status line, the
 * results and the progress bar. The inputs are disabled for that time but Cancel is not, so that
 * its click can reach the submitter before the run returns.
 */
#include "ui/indexnow/IndexNowDialog.h"

#include "indexnow/IndexNowEngines.h"
#include "indexnow/SitemapSource.h"
#include "indexnow/WebAddress.h"
#include "ui/common/Captions.h"
#include "ui/common/HelpContext.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvane::ui {

namespace {

constexpr int kHelpContext = 2011;

} // namespace

// The submitter receives this dialog as its view before any widget exists. The view methods use
// the widgets, so it must not report until the constructor is done; it is run only from
// submitbtnClick.
Tindexnowform::Tindexnowform(TForm1* form)
    : QDialog(form), form_(form), submitter_(form->host(), *this) {
    setObjectName("indexnowform");
    setWindowTitle(QStringLiteral("Submit Sitemap (IndexNow)"));
    setHelpContext(this, kHelpContext);

    sitemapedit_ = describe(new QLineEdit(this), "sitemapedit",
                            "The sitemap's address (http or https) or a sitemap file; plain or "
                            "gzip, a sitemap index is followed.",
                            kHelpContext);
    browsebtn_ = describe(new QPushButton(QStringLiteral("&Browse..."), this), "browsebtn",
                          "Choose a sitemap file.", kHelpContext);
    enginelist_ = describe(new QListWidget(this), "enginelist",
                           "The endpoints to send the URLs to. The shared IndexNow endpoint "
                           "passes them on to every engine that takes part.",
                           kHelpContext);
    for (const IndexNowEngine& engine : availableIndexNowEngines(form->baseDir())) {
        // The item's text doubles as the lookup key: submitbtnClick passes it to indexNowEngine to
        // get the engine back, so it must remain the plain engine name.
        auto* item = new QListWidgetItem(qs(engine.name), enginelist_);
        item->setToolTip(qs(engine.endpoint));
        // Without the selectable flag a row can be ticked but not highlighted, so the tick is the
        // only choice shown.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(engine.name == kSharedIndexNowEngine ? Qt::Checked : Qt::Unchecked);
    }
    progressbar_ = describe(new QProgressBar(this), "progressbar", "", kHelpContext);
    // A range of 0 to 0 would show the busy animation, so the idle bar gets 0 to 1 with the value
    // 0.
    progressbar_->setRange(0, 1);
    progressbar_->setValue(0);
    progressbar_->setFormat(QStringLiteral("%v of %m POSTs"));
    progressbar_->setTextVisible(false); // no count before a submission
    postlist_ = describe(new QListWidget(this), "postlist", "", kHelpContext);
    // A refusal says what to fix in one long line: it wraps rather than hiding its end.
    postlist_->setWordWrap(true);
    // Lays the rows out again when the list is resized, so the wrapping follows the new width.
    postlist_->setResizeMode(QListView::Adjust);
    postlist_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statuslabel_ = new QLabel(this);
    statuslabel_->setObjectName("statuslabel");
    // Keeps the label from reading a status text as markup.
    statuslabel_->setTextFormat(Qt::PlainText);
    submitbtn_ = describe(new QPushButton(QStringLiteral("&Submit"), this), "submitbtn",
                          "Send the sitemap's URLs to the chosen engines.", kHelpContext);
    submitbtn_->setDefault(true);
    cancelbtn_ =
        describe(new QPushButton(QStringLiteral("Cancel"), this), "cancelbtn", "", kHelpContext);
    connect(browsebtn_, &QPushButton::clicked, this, &Tindexnowform::browsebtnClick);
    connect(submitbtn_, &QPushButton::clicked, this, &Tindexnowform::submitbtnClick);
    connect(cancelbtn_, &QPushButton::clicked, this, &Tindexnowform::cancelbtnClick);

    auto* top = new QGridLayout;
    top->addWidget(caption("Sitemap (&address or file):", sitemapedit_), 0, 0, 1, 2);
    top->addWidget(sitemapedit_, 1, 0);
    top->addWidget(browsebtn_, 1, 1);
    top->addWidget(caption("&Engines:", enginelist_), 2, 0, 1, 2);
    top->addWidget(enginelist_, 3, 0, 1, 2);
    // Room for about six rows, measured on the first one: a row 20 pixels high gives 20 * 6 + 4 =
    // 124.
    enginelist_->setMaximumHeight(enginelist_->sizeHintForRow(0) * 6 + 4);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(statuslabel_, 1);
    buttons->addWidget(submitbtn_);
    buttons->addWidget(cancelbtn_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(progressbar_);
    layout->addWidget(caption("&Results:", postlist_));
    layout->addWidget(postlist_, 1);
    layout->addLayout(buttons);
    resize(560, 440);
}

Tindexnowform::~Tindexnowform() = default;

void Tindexnowform::browsebtnClick() {
    FileChoice choice;
    choice.title = "Choose a Sitemap";
    choice.filter = "Sitemaps|*.xml *.xml.gz *.gz|All files|*";
    // Dismissing the file dialog gives no value and leaves the field as it was.
    if (const std::optional<std::string> file = form_->host().chooseOpenFile(choice))
        sitemapedit_->setText(pathText(*file));
}

void Tindexnowform::submitbtnClick() {
    // A second call while run has not returned would start another submission on the same
    // submitter.
    if (running())
        return;
    const QString source = sitemapedit_->text().trimmed();
    if (source.isEmpty()) {
        form_->host().showMessage("Enter the address or file of a sitemap.");
        return;
    }
    IndexNowJob job;
    // A file goes by the name the file system knows it by; an address is made fit to send.
    const std::string text = pathBytes(source);
    job.sitemaps = {isWebSource(text) ? webAddressFromUtf8(text) : text};
    for (int row = 0; row < enginelist_->count(); ++row) {
        const QListWidgetItem* item = enginelist_->item(row);
        if (item->checkState() == Qt::Checked)
            job.engines.push_back(indexNowEngine(form_->baseDir(), bytes(item->text())));
    }
    if (job.engines.empty()) {
        form_->host().showMessage("Choose at least one engine.");
        return;
    }
    // Comes after the loop because the fallback depends on which engines were chosen.
    job.fallback = indexNowFallback(form_->baseDir(), job.engines);
    // A copy, so the key settings, the number of parallel requests and the proxy server all come
    // from one reading.
    const AppSettings settings = form_->settings();
    job.keys = IndexNowKeySettings::from(settings);
    job.parallelRequests = parallelRequests(settings);
    try {
        // The key is checked before the results are cleared, so a refusal leaves those of the last
        // submission on view.
        requireUsableKey(job.keys.key);
    } catch (const IndexNowRefusal& refusal) {
        form_->host().showMessage(std::string(refusal.what()) + ".");
        return;
    }

    postlist_->clear();
    setRunning(true);
    submitter_.setProxy(settings.proxyServer, form_->proxyPortNumber());
    // Returns only when the submission has ended; until then running() tells the handlers to treat
    // Cancel as a stop.
    const IndexNowSummary summary = submitter_.run(job);
    setRunning(false);
    // The order of the tests matters. A cancelled run is reported as such whatever was received,
    // and a run without POSTs reaches "Nothing was sent." only if allReceived() is false for it.
    statuslabel_->setText(summary.cancelled       ? QStringLiteral("Cancelled.")
                          : summary.allReceived() ? QStringLiteral("Every POST was received.")
                          : summary.posts == 0    ? QStringLiteral("Nothing was sent.")
                                                  : QStringLiteral("Not every POST was received."));
}

void Tindexnowform::cancelbtnClick() {
    // While a submission runs, this only asks it to stop and the dialog stays open; a further
    // Cancel after the run has ended closes it. The base class is named in the other branch
    // because reject() is overridden here to call this method, and a plain call would recurse
    // without end.
    if (running())
        submitter_.cancel();
    else
        QDialog::reject();
}

void Tindexnowform::reject() {
    cancelbtnClick();
}

// The Cancel button is left out on purpose of the list below: it has to work in both states.
void Tindexnowform::setRunning(bool running) {
    sitemapedit_->setEnabled(!running);
    browsebtn_->setEnabled(!running);
    enginelist_->setEnabled(!running);
    submitbtn_->setEnabled(!running);
}

void Tindexnowform::status(const std::string& text) {
    statuslabel_->setText(qs(text));
}

void Tindexnowform::recorded(const std::string& line) {
    postlist_->addItem(qs(line));
    postlist_->scrollToBottom();
}

void Tindexnowform::notice(const std::string& text) {
    auto* item = new QListWidgetItem(qs(text), postlist_);
    // The colour depends on how the text begins, with case counting: "Error: no reply" is red,
    // while "error" or any other start is dark yellow.
    item->setForeground(text.starts_with("Error") ? Qt::red : Qt::darkYellow);
    postlist_->scrollToBottom();
}

void Tindexnowform::progress(int done, int total) {
    // The range goes first because the bar ignores a value outside it: with the initial range of 0
    // to 1, setting 3 before the range of 0 to 12 would be lost.
    progressbar_->setRange(0, total); // 0 of 0: busy while the sitemaps are read
    progressbar_->setTextVisible(total > 0);
    progressbar_->setValue(done);
}

} // namespace torvane::ui
