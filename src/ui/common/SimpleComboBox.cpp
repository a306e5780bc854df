/*
 * Joins a line edit and a list into one widget, with the text flowing one way, from list to edit
 * line. Typing or setText leaves the list's selection alone, so text() and selectedItem() can
 * differ.
 */
#include "ui/common/SimpleComboBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace torvane::ui {

SimpleComboBox::SimpleComboBox(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), list_(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(list_);
    setFocusProxy(edit_);
    connect(list_, &QListWidget::currentTextChanged, edit_, [this](const QString& text) {
        // The signal also comes with an empty text when the list loses its current item; what
        // stands in the edit line is then kept.
        if (list_->currentItem())
            edit_->setText(text);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Set again because the line may have been edited since this entry became current, and
        // before the signal so that receivers read the entry from text().
        edit_->setText(item->text());
        emit activated();
    });
}

QString SimpleComboBox::text() const {
    return edit_->text();
}

void SimpleComboBox::setText(const QString& text) {
    edit_->setText(text);
}

QStringList SimpleComboBox::items() const {
    QStringList result;
    for (int i = 0; i < list_->count(); ++i)
        result << list_->item(i)->text();
    return result;
}

void SimpleComboBox::setItems(const QStringList& items) {
    list_->clear();
    list_->addItems(items);
}

void SimpleComboBox::addItem(const QString& item) {
    list_->addItem(item);
}

bool SimpleComboBox::hasSelection() const {
    // An item can be current without being selected, so both are checked.
    return list_->currentItem() != nullptr && list_->currentItem()->isSelected();
}

QString SimpleComboBox::selectedItem() const {
    return hasSelection() ? list_->currentItem()->text() : QString();
}

} // namespace torvane::ui
