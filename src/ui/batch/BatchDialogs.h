#pragma once

#include <QDialog>

#include <string>
#include <vector>

namespace torvane::ui {

class SimpleComboBox;
class TForm1;

// "Save Batch List": saves the sites to submit under a name typed or picked from the saved ones.
class Tsavebatch : public QDialog {
    Q_OBJECT
public:
    Tsavebatch(TForm1* form, std::vector<std::string> entries, QWidget* parent = nullptr);

    SimpleComboBox* profiles() const { return profiles_; }
    // OK: saves the list under the name in the edit line and closes the dialog. A name that
    // cannot be a list file, or a file that cannot be written, is reported and the dialog stays.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1* form_;
    std::vector<std::string> entries_;
    SimpleComboBox* profiles_;
};

// "Load Batch List": reads a saved list by name. The dialog only reads; the caller takes
// `loadedEntries()` when the dialog was accepted, so a list that cannot be read changes nothing.
class Tloadbatch : public QDialog {
    Q_OBJECT
public:
    explicit Tloadbatch(TForm1* form, QWidget* parent = nullptr);

    SimpleComboBox* toloadlist() const { return toloadlist_; }
    const std::vector<std::string>& loadedEntries() const { return loaded_; }
    // OK, and a double click in the list: reads the list named in the edit line and closes the
    // dialog; a missing list is reported and the dialog stays.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1* form_;
    SimpleComboBox* toloadlist_;
    std::vector<std::string> loaded_;
};

} // namespace torvane::ui
