/*
 * Lets the user pick engines from an available list into a list to submit. The two list widgets
 * are themselves the page's data: handlers copy their texts out, let the engine selection
 * functions work on plain strings, and refill the widget in sorted order. After a handler changes
 * the chosen list it calls `chosenChanged`, which tells the Submit tab and refreshes the count, so
 * the list must have its final content by then.
 */
#include "ui/EnginesPage.h"

#include "engines/EngineSelection.h"
#include "ui/HelpContext.h"
#include "ui/MainWindow.h"
#include "ui/SubmitTab.h"
#include "ui/Text.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvane::ui {

namespace {

QStringList entries(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

// The lists hold their entries in the core's one collation, so the Submit tab's copy agrees.
QStringList sorted(const QStringList& list) {
    // The sort works on byte strings, so the entries are converted to them and back.
    std::vector<std::string> lines = bytesList(list);
    sortListEntries(lines);
    return qsList(lines);
}

} // namespace

// The form pointer is only stored here; the Submit tab is first reached through it when a handler
// or caption method runs.
EnginesPage::EnginesPage(TForm1* form, QWidget* parent)
    : QWidget(parent), form_(form), listBox1_(new QListWidget(this)),
      listBox2_(new QListWidget(this)),
      label1_(new QLabel(QStringLiteral("Available Engines:"), this)),
      label3_(new QLabel(QStringLiteral("Engines to Submit"), this)) {
    setObjectName("TabSheet2");
    listBox1_->setObjectName("ListBox1");
    // Allows several rows to be selected at once, which `Button1Click` then collects together.
    listBox1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listBox1_->setToolTip("Listing of all Available Engines and Directories.");
    setHelpContext(listBox1_, 1015);
    listBox2_->setObjectName("ListBox2");
    listBox2_->setToolTip("Listing of all engines you have selected for submission.  To deselect "
                          "an engine, double click on it.");
    setHelpContext(listBox2_, 1015);
    label1_->setObjectName("label1");
    label1_->setBuddy(listBox1_);
    label3_->setObjectName("Label3");
    label3_->setBuddy(listBox2_);

    struct ButtonDef {
        const char* name;
        const char* caption;
        const char* hint;
        void (EnginesPage::*handler)();
    };
    const ButtonDef definitions[] = {
        {"Button1", "&Move Selected",
         "Moves selected Available engines to the Engines to submit window.",
         &EnginesPage::Button1Click},
        {"Button2", "Select &All Engines", "Selects ALL available engines",
         &EnginesPage::Button2Click},
        {"BitBtn5", "All Ma&jor Engines", "Selects only major engines", &EnginesPage::BitBtn5Click},
        {"Button3", "&Clear All Engines", "Clears Engines to submit window.",
         &EnginesPage::Button3Click},
    };
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    for (const ButtonDef& def : definitions) {
        auto* button = new QPushButton(QString::fromLatin1(def.caption), this);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setToolTip(QString::fromLatin1(def.hint));
        connect(button, &QPushButton::clicked, this, def.handler);
        buttonColumn->addWidget(button);
        // Kept so that `setButtonsEnabled` can reach the buttons later.
        buttons_ << button;
    }
    buttonColumn->addStretch(1);

    connect(listBox1_, &QListWidget::itemSelectionChanged, this, &EnginesPage::ListBox1Click);
    // The press that begins a double-click has already selected the row, so the button's handler
    // finds it among the selected ones.
    connect(listBox1_, &QListWidget::itemDoubleClicked, this, &EnginesPage::Button1Click);
    connect(listBox2_, &QListWidget::itemDoubleClicked, this, &EnginesPage::ListBox2DblClick);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setHorizontalSpacing(10);
    layout->addWidget(label1_, 0, 0);
    layout->addWidget(label3_, 0, 2);
    layout->addWidget(listBox1_, 1, 0);
    layout->addLayout(buttonColumn, 1, 1);
    layout->addWidget(listBox2_, 1, 2);
    // Only the two list columns take up extra width; the button column between them does not
    // stretch.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
}

QStringList EnginesPage::available() const {
    return entries(listBox1_);
}

// Replaces the whole list and with it any selection. The caption is left alone until
// `showAvailableCount` is called.
void EnginesPage::setAvailable(const QStringList& engines) {
    listBox1_->clear();
    listBox1_->addItems(sorted(engines));
}

void EnginesPage::addAvailable(const QStringList& engines) {
    // `available()` returns a copy made before the widget is cleared, and the old and new entries
    // are sorted together.
    setAvailable(available() + engines);
}

QStringList EnginesPage::chosen() const {
    return entries(listBox2_);
}

// Does not notify the Submit tab or update the count; the handlers here follow it with
// `chosenChanged`.
void EnginesPage::setChosen(const QStringList& engines) {
    listBox2_->clear();
    listBox2_->addItems(sorted(engines));
}

void EnginesPage::setButtonsEnabled(bool enabled) {
    for (QPushButton* button : buttons_)
        button->setEnabled(enabled);
}

// Shares its label with `ListBox1Click`, so whichever ran last decides the text.
void EnginesPage::showAvailableCount() {
    label1_->setText(qs(availableEnginesCaption(size_t(listBox1_->count()))));
}

// The Submit tab's caption over its copy of the list.
void EnginesPage::showEnginesToSubmitCaption() {
    // The label belongs to another page and is found by its object name; if no such label exists,
    // nothing happens.
    if (auto* label = form_->submitTab()->findChild<QLabel*>(QStringLiteral("Label2")))
        label->setText(QStringLiteral("Engines to Submit:"));
}

// ListBox2 changed: the Submit tab's copy follows, and the count is shown.
void EnginesPage::chosenChanged() {
    form_->submitTab()->enginesChanged();
    label3_->setText(qs(enginesToSubmitCaption(size_t(listBox2_->count()))));
}

// Row numbers index the list returned by `available()`, which has the same order as the widget:
// with the first and third rows selected, rows is {0, 2}. `moveSelected` updates chosenList in
// place, and listBox1_ itself is not changed here.
void EnginesPage::Button1Click() {
    std::vector<size_t> rows;
    for (int i = 0; i < listBox1_->count(); ++i)
        if (listBox1_->item(i)->isSelected())
            rows.push_back(size_t(i));
    std::vector<std::string> chosenList = bytesList(chosen());
    moveSelected(bytesList(available()), rows, chosenList);
    setChosen(qsList(chosenList));
    chosenChanged();
}

void EnginesPage::Button2Click() {
    setChosen(qsList(selectAllEngines(bytesList(available()))));
    chosenChanged();
    showEnginesToSubmitCaption();
    // The page is switched last, once the Submit tab has been told of the new list.
    form_->showPage(TForm1::Page::Submit);
}

// The major engines replace the earlier choice and are not looked up in the available list. Unlike
// `Button2Click`, this stays on the page.
void EnginesPage::BitBtn5Click() {
    setChosen(qsList(majorEngines()));
    chosenChanged();
    showEnginesToSubmitCaption();
}

void EnginesPage::Button3Click() {
    listBox2_->clear();
    chosenChanged();
}

// Passes both numbers to the caption, for example 3 and 40 when three of forty rows are selected.
void EnginesPage::ListBox1Click() {
    const auto selected = size_t(listBox1_->selectedItems().size());
    label1_->setText(qs(selectionCaption(selected, size_t(listBox1_->count()))));
}

void EnginesPage::ListBox2DblClick() {
    std::optional<size_t> row;
    // `currentRow()` is -1 when there is no current row, and row 0 is a valid one, so "none" is
    // passed on as an empty optional. The row is read before `setChosen` clears the widget and
    // loses it.
    if (listBox2_->currentRow() >= 0)
        row = size_t(listBox2_->currentRow());
    std::vector<std::string> chosenList = bytesList(chosen());
    removeChosen(chosenList, row);
    setChosen(qsList(chosenList));
    chosenChanged();
}

} // namespace torvane::ui
