/*
 * Lets the user build the list of engines to submit out of the list of available ones. The page
 * holds both as shared lists and shows each through its own model, so a list and its model are set
 * together and a view's row is also an index into the list. A change to the chosen engines goes
 * through setChosen, which replaces the whole list, and the handler then calls chosenChanged, so
 * that the Submit tab and the count follow.
 */
#include "ui/engines/EnginesPage.h"

#include "engines/EngineCatalogue.h"
#include "engines/EngineSelection.h"
#include "ui/common/HelpContext.h"
#include "ui/common/Text.h"
#include "ui/engines/EngineListModel.h"
#include "ui/main/MainWindow.h"
#include "ui/submit/SubmitTab.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace torvane::ui {

namespace {

// The selected rows as ranges of first and last row, in order, overlaps joined: a selection of
// the whole index is one range, not millions of rows.
std::vector<std::pair<size_t, size_t>> selectedRanges(const QListView* list) {
    std::vector<std::pair<size_t, size_t>> ranges;
    // An invalid range can have -1 for its rows, which would turn into a huge number as size_t, so
    // it is dropped before the cast.
    for (const QItemSelectionRange& range : list->selectionModel()->selection())
        if (range.isValid())
            ranges.emplace_back(size_t(range.top()), size_t(range.bottom()));
    // Once sorted by first row, a range can only touch the last one joined, so a single pass is
    // enough.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<size_t, size_t>> joined;
    for (const auto& range : ranges) {
        // The + 1 also joins neighbours: 0-4, 3-6 and 7-9 become 0-9, while 0-2 and 5-6 stay apart
        // because 5 is greater than 3. The max keeps the longer end when one range lies inside
        // another.
        if (!joined.empty() && range.first <= joined.back().second + 1)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    }
    return joined;
}

} // namespace

// Both lists start as one shared empty list rather than null, since the handlers dereference them
// without a check.
EnginesPage::EnginesPage(TForm1* form, QWidget* parent)
    : QWidget(parent), form_(form), available_(makeEngineList(LineList{})), chosen_(available_),
      listBox1_(newEngineListView(QStringLiteral("ListBox1"), this)),
      listBox2_(newEngineListView(QStringLiteral("ListBox2"), this)),
      label1_(new QLabel(QStringLiteral("Available Engines:"), this)),
      label3_(new QLabel(QStringLiteral("Engines to Submit"), this)) {
    setObjectName("TabSheet2");
    listBox1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listBox1_->setToolTip("Listing of all Available Engines and Directories.");
    setHelpContext(listBox1_, 1015);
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
    // Each button is also kept in buttons_, which is what setButtonsEnabled walks.
    for (const ButtonDef& def : definitions) {
        auto* button = new QPushButton(QString::fromLatin1(def.caption), this);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setToolTip(QString::fromLatin1(def.hint));
        connect(button, &QPushButton::clicked, this, def.handler);
        buttonColumn->addWidget(button);
        buttons_ << button;
    }
    buttonColumn->addStretch(1);

    // The selection model exists because newEngineListView has already set the view's model.
    // Setting another model on the view would bring a new selection model and leave this
    // connection behind.
    connect(listBox1_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EnginesPage::ListBox1Click);
    connect(listBox1_, &QListView::doubleClicked, this, &EnginesPage::Button1Click);
    connect(listBox2_, &QListView::doubleClicked, this, &EnginesPage::ListBox2DblClick);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setHorizontalSpacing(10);
    layout->addWidget(label1_, 0, 0);
    layout->addWidget(label3_, 0, 2);
    layout->addWidget(listBox1_, 1, 0);
    layout->addLayout(buttonColumn, 1, 1);
    layout->addWidget(listBox2_, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
}

// The lists hold their entries in the core's one collation, so the Submit tab's copy agrees.
void EnginesPage::setAvailable(LineList engines) {
    // Sorting here keeps the order that addAvailable relies on when it merges into this list.
    available_ = makeEngineList(EngineCatalogue::sorted(engines, {}));
    engineModelOf(listBox1_)->show(available_);
}

void EnginesPage::addAvailable(const LineList& engines) {
    if (engines.empty())
        return;
    // The few added are sorted alone and merged in: the available list can be millions long.
    available_ =
        makeEngineList(mergeInListOrder(*available_, EngineCatalogue::sorted(engines, {})));
    engineModelOf(listBox1_)->show(available_);
}

void EnginesPage::setChosen(EngineList engines) {
    // Callers run chosenChanged afterwards; this alone updates neither the Submit tab nor the
    // count.
    chosen_ = std::move(engines);
    engineModelOf(listBox2_)->show(chosen_);
}

void EnginesPage::setButtonsEnabled(bool enabled) {
    for (QPushButton* button : buttons_)
        button->setEnabled(enabled);
}

void EnginesPage::showAvailableCount() {
    label1_->setText(qs(availableEnginesCaption(available_->size())));
}

// The Submit tab's caption over its copy of the list.
void EnginesPage::showEnginesToSubmitCaption() {
    // The label belongs to another page and is found by its object name; if there is none, nothing
    // happens.
    if (auto* label = form_->submitTab()->findChild<QLabel*>(QStringLiteral("Label2")))
        label->setText(QStringLiteral("Engines to Submit:"));
}

// ListBox2 changed: the Submit tab's copy follows, and the count is shown.
void EnginesPage::chosenChanged() {
    form_->submitTab()->enginesChanged();
    // The count is read from chosen_, so setChosen must have run before.
    label3_->setText(qs(enginesToSubmitCaption(chosen_->size())));
}

void EnginesPage::Button1Click() {
    // The joined ranges give the rows in ascending order and each once, even where selection
    // ranges overlap.
    std::vector<size_t> rows;
    for (const auto& [first, last] : selectedRanges(listBox1_))
        for (size_t row = first; row <= last; ++row)
            rows.push_back(row);
    // available_ is not reassigned, so the engines moved stay listed as available too.
    setChosen(makeEngineList(moveSelected(*available_, rows, *chosen_)));
    chosenChanged();
}

void EnginesPage::Button2Click() {
    // Every available engine, selected or not: the list is in list order already, so it is
    // shared as it is.
    setChosen(available_);
    chosenChanged();
    showEnginesToSubmitCaption();
    // The page is switched last, when the Submit tab has already been told of the new list.
    form_->showPage(TForm1::Page::Submit);
}

void EnginesPage::BitBtn5Click() {
    // This replaces whatever was chosen before, and the names are not checked here against the
    // available list.
    setChosen(makeEngineList(majorEngines()));
    chosenChanged();
    showEnginesToSubmitCaption();
}

void EnginesPage::Button3Click() {
    setChosen(makeEngineList(LineList{}));
    chosenChanged();
}

void EnginesPage::ListBox1Click() {
    size_t selected = 0;
    // Counts from the range ends without visiting rows: 0-4 and 7-7 give 5 + 1 = 6.
    for (const auto& [first, last] : selectedRanges(listBox1_))
        selected += last - first + 1;
    label1_->setText(qs(selectionCaption(selected, available_->size())));
}

void EnginesPage::ListBox2DblClick() {
    // Without a current row this stays empty, and removeChosen is still called with it.
    std::optional<size_t> row;
    if (listBox2_->currentIndex().isValid())
        row = size_t(listBox2_->currentIndex().row());
    // The edit is made on a copy because the list is shared: after Button2Click, chosen_ and
    // available_ are the same list, and removing in place would touch both.
    LineList chosenList = *chosen_;
    removeChosen(chosenList, row);
    setChosen(makeEngineList(std::move(chosenList)));
    chosenChanged();
}

} // namespace torvane::ui
