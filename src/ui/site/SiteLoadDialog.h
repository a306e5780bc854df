#pragma once

#include <QDialog>

class QListWidget;

namespace torvane::ui {

class SimpleComboBox;
class TForm1;

// "Load Site Profile": loads a saved site into the Site Data tab, or deletes one.
class Tsiteload : public QDialog {
    Q_OBJECT
public:
    explicit Tsiteload(TForm1* form);

    SimpleComboBox* toloadlist() const { return toloadlist_; }
    QListWidget* urls() const { return urls_; }

    void BitBtn1Click();    // OK: loads the profile named in the edit line
    void deletesiteClick(); // Delete: removes that profile and leaves the dialog open

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1* form_;
    SimpleComboBox* toloadlist_;
    QListWidget* urls_;
};

} // namespace torvane::ui
