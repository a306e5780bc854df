/*
 * Saves the main window's current site record as a profile under the name in the edit line.
 * Showing the dialog first fills the picker with the stored names and a hidden list with the
 * stored addresses; a click on OK or an activated entry then hands name and record to a
 * ProfileStore. The dialog closes after a save that did not throw.
 */
#include "ui/site/SiteSaveDialog.h"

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

#include <stdexcept>

namespace torvane::ui {

Tsitesave::Tsitesave(TForm1* form)
    : QDialog(form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), form_(form),
      profiles_(new SimpleComboBox(this)), webtext_(new QListWidget(this)) {
    setObjectName("sitesave");
    setWindowTitle(QStringLiteral("Save Site Profile"));
    setHelpContext(this, 1041);
    profiles_->setObjectName("profiles");
    webtext_->setObjectName("webtext");
    // This list is in no layout and stays hidden; loadLists keeps it filled with the stored
    // addresses.
    webtext_->setVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    const auto [ok, cancel] = addOkCancel(buttons);
    connect(ok, &QPushButton::clicked, this, &Tsitesave::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(profiles_, &SimpleComboBox::activated, this, &Tsitesave::BitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Enter a name for this site profile"), this);
    prompt->setBuddy(profiles_);
    layout->addWidget(prompt);
    layout->addWidget(profiles_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    profiles_->setFixedSize(260, 180);
}

void Tsitesave::showEvent(QShowEvent* event) {
    loadLists();
    QDialog::showEvent(event);
}

void Tsitesave::loadLists() {
    const ProfileStore store(form_->baseDir());
    // Names and addresses are refreshed independently. When one file yields nothing, its widget
    // keeps the old entries and the other is still read.
    if (auto urls = readLineList(store.file(ProfileStore::kUrlsFile))) {
        webtext_->clear();
        webtext_->addItems(qsList(*urls));
    }
    if (std::filesystem::exists(store.file(ProfileStore::kNamesFile)))
        profiles_->setItems(qsList(store.names()));
}

void Tsitesave::BitBtn1Click() {
    try {
        // The record is taken from the form at the click, not when the dialog was opened.
        ProfileStore(form_->baseDir()).save(bytes(profiles_->text()), form_->siteRecord());
    } catch (const std::exception& error) {
        form_->host().showError(error.what());
        // The dialog stays open with the typed name in place, so the user can change it and press
        // OK again.
        return;
    }
    accept();
}

} // namespace torvane::ui
