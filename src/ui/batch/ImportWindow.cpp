/*
 * Lists the files of the batch folder and acts on the selected rows. Saving and submitting both go
 * through savesite(), which hands each imported site to the form and keeps the result in
 * lastImport_. Submitting then adds the addresses from that result to the Submit tab, sets the
 * engine choice, shows the tab and starts the run, in that order. names_ and the list widget run
 * in parallel, row for row, and readFiles() fills both together, so nothing else may sort, insert
 * or remove rows.
 */
#include "ui/batch/ImportWindow.h"

#include "batch/BatchFolder.h"
#include "batch/SiteImport.h"
#include "ui/common/Text.h"
#include "ui/engines/EnginesPage.h"
#include "ui/main/MainWindow.h"
#include "ui/submit/SubmitTab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace torvane::ui {

namespace {

// The button belongs to the given parent. An "&" in the caption marks the shortcut letter, as in
// "S&ubmit Selected", where it is "u".
QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* result = new QPushButton(QString::fromLatin1(caption), parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setToolTip(QString::fromLatin1(hint));
    return result;
}

} // namespace

Tautobatch::Tautobatch(TForm1* form) : QWidget(form, Qt::Window), form_(form) {
    setObjectName("autobatch");
    setWindowTitle(QStringLiteral("Import and AutoRun"));
    // Closing the window deletes it, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);

    files_ = new QListWidget(this);
    files_->setObjectName("files");
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* caption = new QLabel(QStringLiteral("&Contents of Batch Directory:"), this);
    caption->setBuddy(files_);

    allengines_ = new QRadioButton(QStringLiteral("Submit to &All Engines"), this);
    allengines_->setObjectName("allengines");
    allengines_->setToolTip(QStringLiteral("Submits selected items to ALL available engines"));
    majorengines_ = new QRadioButton(QStringLiteral("Submit to &Major Engines Only"), this);
    majorengines_->setObjectName("majorengines");
    majorengines_->setToolTip(QStringLiteral("Submits selected items to major engines"));
    // One choice is set from the start, because submitselectedClick() reads only this button and
    // takes unchecked to mean all engines.
    majorengines_->setChecked(true);

    submitselected_ = button(this, "submitselected", "S&ubmit Selected",
                             "Start the submission process for selected sites");
    auto* saveselected =
        button(this, "saveselected", "&Save Selected", "Save selected items as Torvane profiles");
    auto* deleteselected =
        button(this, "deleteselected", "&Delete Selected", "Delete Selected Items");
    auto* cancelbtn = button(this, "cancelbtn", "Cancel", "Close this window");
    connect(submitselected_, &QPushButton::clicked, this, &Tautobatch::submitselectedClick);
    connect(saveselected, &QPushButton::clicked, this, &Tautobatch::saveselectedClick);
    connect(deleteselected, &QPushButton::clicked, this, &Tautobatch::deleteselectedClick);
    connect(cancelbtn, &QPushButton::clicked, this, &Tautobatch::cancelbtnClick);

    auto* engines = new QGroupBox(this);
    auto* engineChoice = new QVBoxLayout(engines);
    // Adding the radio buttons to this layout makes the group box their parent. They stay
    // exclusive because both end up under the same parent.
    engineChoice->addWidget(allengines_);
    engineChoice->addWidget(majorengines_);

    auto* side = new QVBoxLayout;
    side->addWidget(engines);
    side->addSpacing(8);
    for (QPushButton* each : {submitselected_, saveselected, deleteselected})
        side->addWidget(each);
    side->addStretch(1);
    side->addWidget(cancelbtn);

    auto* list = new QVBoxLayout;
    list->addWidget(caption);
    list->addWidget(files_, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(side);
    resize(460, 300);
}

void Tautobatch::showEvent(QShowEvent* event) {
    readFiles();
    QWidget::showEvent(event);
}

// Refills names_ and the list in the same order, so row 2 of the list is names_[2]. Clearing the
// list also drops the selection.
void Tautobatch::readFiles() {
    names_ = BatchFolder(form_->baseDir()).files();
    files_->clear();
    for (const std::string& name : names_)
        files_->addItem(pathText(name));
}

QStringList Tautobatch::fileNames() const {
    QStringList names;
    for (int row = 0; row < files_->count(); ++row)
        names << files_->item(row)->text();
    return names;
}

// Takes the names from names_ rather than from the item text: the text is decoded for display and
// need not convert back to the same bytes.
std::vector<std::string> Tautobatch::selectedFiles() const {
    std::vector<std::string> selected;
    for (int row = 0; row < files_->count(); ++row)
        if (files_->item(row)->isSelected())
            selected.push_back(names_[size_t(row)]);
    return selected;
}

void Tautobatch::setSubmitEnabled(bool enabled) {
    submitselected_->setEnabled(enabled);
}

// lastImport_ is replaced only when the import returns. After a failure it still holds the
// previous import, so callers must check the result before reading it.
bool Tautobatch::savesite() {
    try {
        lastImport_ =
            SiteImport(form_->baseDir()).savesite(selectedFiles(), [this](const SiteRecord& site) {
                form_->setSiteRecord(site);
            });
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
        return false;
    }
    // Files that were no import files are named before the window's own message.
    std::string warnings;
    // The line break goes between warnings only: "a" and "b" become "a", a break, then "b", with
    // none at either end.
    for (const std::string& warning : importWarnings(lastImport_))
        warnings += (warnings.empty() ? "" : "\n") + warning;
    if (!warnings.empty())
        form_->host().showMessage(warnings);
    return true;
}

void Tautobatch::saveselectedClick() {
    if (savesite())
        form_->host().showMessage(SiteImport::kSavedMessage);
}

// The running() test comes first, so a click during a run imports nothing. A failed import also
// ends here, before the site list or the engine choice is touched.
void Tautobatch::submitselectedClick() {
    // The run reads the engine choice and the sites to submit; neither may change under it.
    if (form_->submitTab()->running() || !savesite())
        return;
    for (const std::string& address : addressesToSubmit(lastImport_))
        form_->submitTab()->appendSite(address);

    // This window has decided which sites go: the current site, the last file read, joins the
    // list only when it was saved, not because the Submit tab is shown.
    form_->setSubmitEntryHeld(true);
    // The page's own button handlers make the choice, so the result is the same as a click on the
    // Engines tab.
    if (majorengines_->isChecked())
        form_->enginesPage()->BitBtn5Click();
    else
        form_->enginesPage()->Button2Click();
    form_->showPage(TForm1::Page::Submit);
    form_->setSubmitEntryHeld(false);

    // The run closes this window as it begins. It goes from the screen now, and is released
    // once this handler, which the run returns to, has ended.
    hide();
    form_->startedByBatch = true;
    form_->submitTab()->BitBtn1Click();
    // hide() does not set off the delete-on-close attribute, so the release is asked for here.
    // deleteLater() leaves the object alive until control is back in an event loop.
    deleteLater();
}

// The list is read again on failure as well, before the error is shown, so the window matches what
// the folder still holds.
void Tautobatch::deleteselectedClick() {
    try {
        BatchFolder(form_->baseDir()).remove(selectedFiles());
    } catch (const std::exception& error) {
        readFiles();
        form_->host().showError(error.what());
        return;
    }
    readFiles();
    form_->host().showMessage(SiteImport::kDeletedMessage);
}

void Tautobatch::cancelbtnClick() {
    close();
}

} // namespace torvane::ui
