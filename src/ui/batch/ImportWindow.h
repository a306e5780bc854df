#pragma once

#include "batch/ImportFile.h"

#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace torvane::ui {

class TForm1;

// "Import and AutoRun": the files of the `batch` folder, which the user saves as site profiles,
// saves and submits in one run, or deletes. Not modal; it releases itself when closed, and a run
// started from it closes it as the run begins.
class Tautobatch : public QWidget {
    Q_OBJECT
public:
    explicit Tautobatch(TForm1* form);

    // The files as the list shows them, and the selected ones in list order.
    QStringList fileNames() const;
    std::vector<std::string> selectedFiles() const;
    // Reads the list again from the folder.
    void readFiles();
    // A run in progress locks "Submit Selected", as it locks the engine choice.
    void setSubmitEnabled(bool enabled);

    // The import of the selected files into the Site Data tab and the profile store; false when
    // it failed (the error has been shown).
    bool savesite();

    void submitselectedClick(); // Submit Selected
    void saveselectedClick();   // Save Selected
    void deleteselectedClick(); // Delete Selected
    void cancelbtnClick();      // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1* form_;
    QListWidget* files_;
    QRadioButton* allengines_;
    QRadioButton* majorengines_;
    QPushButton* submitselected_;
    std::vector<std::string> names_; // the listed files' names, as the folder has them
    std::vector<torvane::ImportFile> lastImport_;
};

} // namespace torvane::ui
