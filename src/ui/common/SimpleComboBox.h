#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;

namespace torvane::ui {

// A combo box of the simple style: an edit line above a list that is always open. Clicking an
// entry puts it into the edit line; double-clicking it also emits `activated`.
class SimpleComboBox : public QWidget {
    Q_OBJECT
public:
    explicit SimpleComboBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QStringList items() const;
    void setItems(const QStringList& items);
    void addItem(const QString& item);
    // The entry selected in the list, or an empty text with `hasSelection` false.
    bool hasSelection() const;
    QString selectedItem() const;

    QLineEdit* lineEdit() const { return edit_; }
    QListWidget* listWidget() const { return list_; }

signals:
    void activated();

private:
    QLineEdit* edit_;
    QListWidget* list_;
};

} // namespace torvane::ui
