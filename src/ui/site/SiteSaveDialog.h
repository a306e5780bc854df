#pragma once

#include <QDialog>

class QListWidget;

namespace torvane::ui {

class SimpleComboBox;
class TForm1;

// "Save Site Profile": saves the current site under a name typed or picked from the saved ones.
class Tsitesave : public QDialog {
    Q_OBJECT
public:
    explicit Tsitesave(TForm1* form);

    SimpleComboBox* profiles() const { return profiles_; }
    // Loads the saved names and addresses, as when the dialog is shown.
    void loadLists();
    // OK: saves the current site under the name in the edit line and closes the dialog.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1* form_;
    SimpleComboBox* profiles_;
    QListWidget* webtext_;
};

} // namespace torvane::ui
