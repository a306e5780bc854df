#pragma once

#include "update/DataUpdate.h"
#include "update/UpdateView.h"

#include <QDialog>

#include <filesystem>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace torvane {
class Host;
}

namespace torvane::ui {

class LedCounter;

// "Torvane Data Update": the engine data update with its heading, file name, progress bar and
// counters, and a manual FTP panel that "&Debug" shows. Created for each update and destroyed
// when it closes; the update runs inside the click on "Start Update" (or "&Logon"), and the
// window's buttons stay live meanwhile, so Cancel ends it at once.
class Tftpform : public QDialog, private UpdateView {
    Q_OBJECT
public:
    static constexpr int kDebugWidth = 573;
    static constexpr int kDebugHeight = 584;

    Tftpform(const std::filesystem::path& baseDir, torvane::Host& host, QWidget* parent = nullptr);
    ~Tftpform() override;

    DataUpdate& dataUpdate() { return *update_; }

    void BitBtn2Click(); // "Start Update"
    void Button2Click(); // "&Logon": the whole update (also Enter in Server or Password)
    void Button4Click(); // "&Download file"
    void Button3Click(); // "L&ogoff"
    void Button6Click(); // "Abor&t"
    void Button1Click(); // "&Change Directory" (also Enter in Remote Path)
    void lFilesClick(QListWidgetItem* item);
    void rgTransfModeClick();
    void BitBtn1Click(); // "Cancel" / "Close"
    void Button7Click(); // "&Debug": the large window with the manual panel

public slots:
    // Escape and the close box are "Cancel".
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPanel();
    void setBusyCursor(bool busy);

    // UpdateView
    void showUpdate(const UpdateDisplay& display) override;
    void clearTrace() override;
    void addTrace(const std::string& line) override;
    void clearFileList() override;
    void addFileEntry(const std::string& name) override;
    UpdateBoxes boxes() override;
    void setBoxes(const UpdateBoxes& boxes) override;
    void closeWindow() override;

    QLabel* updatinglabel_;
    QLabel* enginelabel_;
    QProgressBar* ftpbar_;
    LedCounter* ftpled_;
    LedCounter* ftptotalled_;
    QPushButton* startButton_;  // BitBtn2
    QPushButton* cancelButton_; // BitBtn1
    QPushButton* debugButton_;  // Button7

    QWidget* panel_ = nullptr; // Panel1
    QLineEdit* tHost_ = nullptr;
    QLineEdit* tUser_ = nullptr;
    QLineEdit* tPasswd_ = nullptr;
    QLineEdit* eRemoteFile_ = nullptr;
    QLineEdit* eRemotePath_ = nullptr;
    QLineEdit* eLocalFile_ = nullptr;
    QListWidget* lFiles_ = nullptr;
    QListWidget* ltrace_ = nullptr;
    QPushButton* logonButton_ = nullptr;     // Button2
    QPushButton* logoffButton_ = nullptr;    // Button3
    QPushButton* directoryButton_ = nullptr; // Button1
    QPushButton* downloadButton_ = nullptr;  // Button4
    QPushButton* abortButton_ = nullptr;     // Button6
    QGroupBox* rgTransfMode_ = nullptr;
    QRadioButton* modeButtons_[3] = {};

    bool busyCursor_ = false;
    std::unique_ptr<DataUpdate> update_;
};

} // namespace torvane::ui
