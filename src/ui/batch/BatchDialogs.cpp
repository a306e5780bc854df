/*
 * Two dialogs share one frame and differ in what OK does with the name in the box. Showing either
 * one refills the names from the index under the form's base directory. OK turns the text into
 * bytes, has nameProblem check it, and then saves or loads through a BatchLists made for that
 * call. A problem or an exception is shown through the form's host and the dialog stays open, so
 * an accepted result means the save or load went through.
 */
#include "ui/batch/BatchDialogs.h"

#include "batch/BatchLists.h"
#include "ui/common/DialogButtons.h"
#include "ui/common/SimpleComboBox.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace torvane::ui {

namespace {

// The common frame of both dialogs: the prompt, the name box, OK and Cancel.
void buildFrame(QDialog* dialog, const QString& prompt, SimpleComboBox* names,
                const std::function<void()>& onOk) {
    auto* buttons = new QDialogButtonBox(dialog);
    const auto [ok, cancel] = addOkCancel(buttons);
    // OK runs the dialog's own handler rather than accept(), so a bad name or a failed file can
    // keep the dialog open.
    QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(prompt, dialog);
    label->setBuddy(names);
    layout->addWidget(label);
    layout->addWidget(names);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    names->setFixedSize(260, 180);
}

// The saved names, when the index exists; otherwise the list stays as it is.
void loadNames(const TForm1* form, SimpleComboBox* names) {
    // Without an index, setItems is not called at all, so items from an earlier show are kept
    // rather than cleared.
    const BatchLists lists(form->baseDir());
    if (lists.indexExists())
        names->setItems(qsList(lists.names()));
}

} // namespace

// The entries are held by value from construction on, so a later change to the caller's list does
// not reach the saved file. Without a parent the dialog belongs to the form.
Tsavebatch::Tsavebatch(TForm1* form, std::vector<std::string> entries, QWidget* parent)
    : QDialog(parent ? parent : form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), form_(form),
      entries_(std::move(entries)), profiles_(new SimpleComboBox(this)) {
    setObjectName("savebatch");
    setWindowTitle(QStringLiteral("Save Batch List"));
    profiles_->setObjectName("profiles");
    // A double click only picks the name (as a click does): saving over a list takes OK.
    buildFrame(this, QStringLiteral("Please select a name for this batch list:"), profiles_,
               [this] { BitBtn1Click(); });
}

// The names are read before the base class handles the show, and again on later shows, so lists
// saved in the meantime turn up.
void Tsavebatch::showEvent(QShowEvent* event) {
    loadNames(form_, profiles_);
    QDialog::showEvent(event);
}

void Tsavebatch::BitBtn1Click() {
    const std::string name = bytes(profiles_->text());
    if (auto problem = BatchLists::nameProblem(name)) {
        form_->host().showMessage(*problem);
        return;
    }
    try {
        BatchLists(form_->baseDir()).save(name, entries_);
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
        return;
    }
    accept();
}

Tloadbatch::Tloadbatch(TForm1* form, QWidget* parent)
    : QDialog(parent ? parent : form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), form_(form),
      toloadlist_(new SimpleComboBox(this)) {
    setObjectName("loadbatch");
    setWindowTitle(QStringLiteral("Load Batch List"));
    toloadlist_->setObjectName("toloadlist");
    buildFrame(this, QStringLiteral("Please select a batch list to load:"), toloadlist_,
               [this] { BitBtn1Click(); });
    // toloadlistDblClick acts as OK.
    connect(toloadlist_, &SimpleComboBox::activated, this, &Tloadbatch::BitBtn1Click);
}

void Tloadbatch::showEvent(QShowEvent* event) {
    loadNames(form_, toloadlist_);
    QDialog::showEvent(event);
}

void Tloadbatch::BitBtn1Click() {
    const std::string name = bytes(toloadlist_->text());
    if (auto problem = BatchLists::nameProblem(name)) {
        form_->host().showMessage(*problem);
        return;
    }
    try {
        // loaded_ is assigned only after the load has returned; a throw leaves the earlier entries
        // in place.
        loaded_ = BatchLists(form_->baseDir()).load(name).strings();
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
        return;
    }
    accept();
}

} // namespace torvane::ui
