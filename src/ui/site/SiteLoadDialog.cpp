/*
 * Lets the user pick a saved profile and puts its record and last-run text into the main window,
 * or deletes it from the store. Loading, deleting and showing build their own ProfileStore on the
 * form's base directory, so the widgets hold just a copy of what was read last. A load that
 * succeeds closes the dialog, while a deletion refills both lists and leaves it open. An exception
 * from the store during either goes to the host's error display, and the dialog stays up for
 * another try.
 */
#include "ui/site/SiteLoadDialog.h"

#include "site/LineList.h"
#include "site/ProfileStore.h"
#include "ui/common/DialogButtons.h"
#include "ui/common/HelpContext.h"
#include "ui/common/SimpleComboBox.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace torvane::ui {

Tsiteload::Tsiteload(TForm1* form)
    : QDialog(form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), form_(form),
      toloadlist_(new SimpleComboBox(this)), urls_(new QListWidget(this)) {
    setObjectName("siteload");
    setWindowTitle(QStringLiteral("Load Site Profile"));
    setHelpContext(this, 1027);
    toloadlist_->setObjectName("toloadlist");
    urls_->setObjectName("urls");
    // The address list stays hidden and is in no layout. It is filled beside the names and can be
    // read through urls().
    urls_->setVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    const auto [ok, cancel] = addOkCancel(buttons);
    QPushButton* deletesite =
        buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::ActionRole);
    deletesite->setObjectName("deletesite");
    // Push buttons in a dialog are auto-default, so Enter pressed with the focus here would
    // otherwise delete a profile.
    deletesite->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &Tsiteload::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(deletesite, &QPushButton::clicked, this, &Tsiteload::deletesiteClick);
    connect(toloadlist_, &SimpleComboBox::activated, this, &Tsiteload::BitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Please select a site to load:"), this);
    prompt->setBuddy(toloadlist_);
    layout->addWidget(prompt);
    layout->addWidget(toloadlist_);
    layout->addWidget(buttons);
    // The dialog follows its size hint, so the fixed size given to the picker below decides how
    // large the window is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    toloadlist_->setFixedSize(300, 180);
}

void Tsiteload::showEvent(QShowEvent* event) {
    const ProfileStore store(form_->baseDir());
    // Without a names file the picker keeps whatever it held before.
    if (std::filesystem::exists(store.file(ProfileStore::kNamesFile)))
        toloadlist_->setItems(qsList(store.names()));
    if (auto addresses = readLineList(store.file(ProfileStore::kUrlsFile))) {
        urls_->clear();
        urls_->addItems(qsList(*addresses));
    }
    QDialog::showEvent(event);
}

void Tsiteload::BitBtn1Click() {
    try {
        const LoadedProfile loaded =
            ProfileStore(form_->baseDir()).readprofile(bytes(toloadlist_->text()));
        // The whole profile has been read by now, so a failed read leaves the form's fields as
        // they were.
        form_->setSiteRecord(loaded.record);
        form_->setLastRunText(qs(loaded.lastRunText));
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
        return;
    }
    accept();
}

void Tsiteload::deletesiteClick() {
    const ProfileStore store(form_->baseDir());
    // The edit line and the selected row can differ, so the store gets both. With no row selected
    // it gets nullopt, not an empty name.
    std::optional<std::string> selected;
    if (toloadlist_->hasSelection())
        selected = bytes(toloadlist_->selectedItem());
    try {
        const LineList names = store.remove(bytes(toloadlist_->text()), selected);
        toloadlist_->setItems(qsList(names));
        urls_->clear();
        urls_->addItems(qsList(store.urls()));
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
    }
}

} // namespace torvane::ui
