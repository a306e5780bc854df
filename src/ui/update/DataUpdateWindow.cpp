/*
 * Shows the data update dialog and passes its clicks to the DataUpdate it owns. Each button
 * handler calls one method of update_, which reports back through the UpdateView methods here:
 * showUpdate() redraws from a whole UpdateDisplay, while the trace, file list and boxes have calls
 * of their own. The boxes of the manual panel are also the channel for server, account and file
 * names, so the panel is built with the window and merely hidden until asked for. Ending the
 * dialog goes the same way round: a cancel reaches update_, and update_ calls closeWindow().
 */
#include "ui/update/DataUpdateWindow.h"

#include "ui/common/Captions.h"
#include "ui/common/HelpContext.h"
#include "ui/common/StatusWidgets.h"
#include "ui/common/Text.h"
#include "update/UpdateServer.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace torvane::ui {

namespace {

// Size without the manual panel. Button7Click() replaces it with kDebugWidth by kDebugHeight.
constexpr int kCompactWidth = 360;
constexpr int kCompactHeight = 165;

// Enter in a box runs that box's action, never a default button.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* created = describe(new QPushButton(QString::fromLatin1(caption), parent), name, "", 0);
    created->setAutoDefault(false);
    return created;
}

QLineEdit* box(QWidget* parent, const char* name) {
    return describe(new QLineEdit(parent), name, "", 0);
}

} // namespace

// The order matters: buildPanel() creates the boxes that the server settings are then written to,
// and update_ comes last because it takes this window as its view.
Tftpform::Tftpform(const std::filesystem::path& baseDir, torvane::Host& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("ftpform");
    setWindowTitle(QStringLiteral("Torvane Data Update"));
    setModal(true);

    updatinglabel_ = describe(new QLabel(QString::fromLatin1(UpdateDisplay::kIdleHeading), this),
                              "updatinglabel", "", 0);
    QFont headingFont = updatinglabel_->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    updatinglabel_->setFont(headingFont);
    updatinglabel_->setAlignment(Qt::AlignCenter);
    enginelabel_ = describe(new QLabel(this), "enginelabel", "", 0);
    enginelabel_->setAlignment(Qt::AlignCenter);
    // By default a QLabel guesses whether its text is rich text, so a name such as <b>x</b> would
    // be drawn as markup instead of being shown as it is.
    enginelabel_->setTextFormat(Qt::PlainText); // a name the server listed
    ftpbar_ = describe(new QProgressBar(this), "ftpbar", "", 0);
    ftpbar_->setRange(0, 1);
    ftpbar_->setValue(0);
    ftpbar_->setTextVisible(false);
    ftpled_ = describe(new LedCounter(this), "ftpled", "", 0);
    ftptotalled_ = describe(new LedCounter(this), "ftptotalled", "", 0);
    startButton_ = button(this, "BitBtn2", "Start Update");
    cancelButton_ = button(this, "BitBtn1", "Cancel");
    debugButton_ = button(this, "Button7", "&Debug");
    connect(startButton_, &QPushButton::clicked, this, &Tftpform::BitBtn2Click);
    connect(cancelButton_, &QPushButton::clicked, this, &Tftpform::BitBtn1Click);
    connect(debugButton_, &QPushButton::clicked, this, &Tftpform::Button7Click);

    auto* counters = new QHBoxLayout;
    counters->addStretch(1);
    counters->addWidget(ftpled_);
    counters->addWidget(new QLabel(QStringLiteral("of"), this));
    counters->addWidget(ftptotalled_);
    counters->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(debugButton_);
    buttons->addStretch(1);

    auto* top = new QVBoxLayout;
    top->addWidget(updatinglabel_);
    top->addWidget(enginelabel_);
    top->addWidget(ftpbar_);
    top->addLayout(counters);
    top->addStretch(1);
    top->addLayout(buttons);

    // Hidden, not left out: boxes() and setBoxes() read and write the panel's edits during every
    // update, whether or not the user has opened it.
    panel_ = buildPanel();
    panel_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addLayout(top);
    layout->addWidget(panel_, 1);
    setFixedSize(kCompactWidth, kCompactHeight);

    // The boxes start with the stored server and account. From here on the update takes them from
    // the boxes, so what the user types over them counts.
    const UpdateServer server = UpdateServer::read(baseDir);
    tHost_->setText(qs(server.host));
    tUser_->setText(qs(server.user));
    tPasswd_->setText(qs(server.password));

    // Made once all widgets exist, since the calls it makes on its view use them without a null
    // check.
    update_ = std::make_unique<DataUpdate>(baseDir, host, static_cast<UpdateView&>(*this));
}

// The override cursor belongs to the application, not to this window, so a wait cursor still set
// here would outlive the dialog.
Tftpform::~Tftpform() {
    setBusyCursor(false);
}

// Creates the manual FTP controls and stores them in the members. Qt's parent chain owns them all;
// the caller only has to place the returned panel in a layout.
QWidget* Tftpform::buildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");

    tHost_ = box(panel, "tHost");
    tUser_ = box(panel, "tUser");
    tPasswd_ = box(panel, "tPasswd");
    tPasswd_->setEchoMode(QLineEdit::Password);
    tPasswd_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    eRemoteFile_ = box(panel, "eRemoteFile");
    eRemotePath_ = box(panel, "eRemotePath");
    eLocalFile_ = box(panel, "eLocalFile");
    connect(tHost_, &QLineEdit::returnPressed, this, &Tftpform::Button2Click);
    connect(tPasswd_, &QLineEdit::returnPressed, this, &Tftpform::Button2Click);
    connect(eRemotePath_, &QLineEdit::returnPressed, this, &Tftpform::Button1Click);

    auto* boxes = new QGridLayout;
    boxes->addWidget(caption("&Server:", tHost_), 0, 0);
    boxes->addWidget(tHost_, 0, 1);
    boxes->addWidget(caption("&User:", tUser_), 0, 2);
    boxes->addWidget(tUser_, 0, 3);
    boxes->addWidget(caption("&Password:", tPasswd_), 1, 0);
    boxes->addWidget(tPasswd_, 1, 1);
    boxes->addWidget(caption("Remote &Path:", eRemotePath_), 1, 2);
    boxes->addWidget(eRemotePath_, 1, 3);
    boxes->addWidget(caption("&Remote File:", eRemoteFile_), 2, 0);
    boxes->addWidget(eRemoteFile_, 2, 1);
    boxes->addWidget(caption("Local &File:", eLocalFile_), 2, 2);
    boxes->addWidget(eLocalFile_, 2, 3);
    boxes->setColumnStretch(1, 1);
    boxes->setColumnStretch(3, 1);

    logonButton_ = button(panel, "Button2", "&Logon");
    logoffButton_ = button(panel, "Button3", "L&ogoff");
    directoryButton_ = button(panel, "Button1", "&Change Directory");
    downloadButton_ = button(panel, "Button4", "&Download file");
    abortButton_ = button(panel, "Button6", "Abor&t");
    connect(logonButton_, &QPushButton::clicked, this, &Tftpform::Button2Click);
    connect(logoffButton_, &QPushButton::clicked, this, &Tftpform::Button3Click);
    connect(directoryButton_, &QPushButton::clicked, this, &Tftpform::Button1Click);
    connect(downloadButton_, &QPushButton::clicked, this, &Tftpform::Button4Click);
    connect(abortButton_, &QPushButton::clicked, this, &Tftpform::Button6Click);
    auto* actions = new QHBoxLayout;
    for (QPushButton* action :
         {logonButton_, logoffButton_, directoryButton_, downloadButton_, abortButton_})
        actions->addWidget(action);
    actions->addStretch(1);

    rgTransfMode_ =
        describe(new QGroupBox(QStringLiteral("Transfer mode"), panel), "rgTransfMode", "", 0);
    auto* modes = new QHBoxLayout(rgTransfMode_);
    modes->setContentsMargins(8, 2, 8, 2);
    // Same order as the modes array in rgTransfModeClick(): the index of a button is what selects
    // its TransferMode.
    const char* modeCaptions[] = {"Default", "&ASCII", "&Binary"};
    for (int i = 0; i < 3; ++i) {
        modeButtons_[i] = new QRadioButton(QString::fromLatin1(modeCaptions[i]), rgTransfMode_);
        modes->addWidget(modeButtons_[i]);
        connect(modeButtons_[i], &QRadioButton::clicked, this, &Tftpform::rgTransfModeClick);
    }
    // setChecked() does not emit clicked(), so rgTransfModeClick() is not called here, where
    // update_ is still null.
    modeButtons_[0]->setChecked(true);
    modes->addStretch(1);

    lFiles_ = describe(new QListWidget(panel), "lFiles", "", 0);
    lFiles_->setFixedWidth(160);
    // A scroll area's mouse events arrive at its viewport, so a filter on the list widget itself
    // would not see the press.
    lFiles_->viewport()->installEventFilter(this);
    connect(lFiles_, &QListWidget::itemClicked, this, &Tftpform::lFilesClick);
    ltrace_ = describe(new QListWidget(panel), "ltrace", "", 0);
    auto* fileColumn = new QVBoxLayout;
    fileColumn->addWidget(caption("File List:", lFiles_));
    fileColumn->addWidget(lFiles_, 1);
    auto* traceColumn = new QVBoxLayout;
    traceColumn->addWidget(caption("Status:", ltrace_));
    traceColumn->addWidget(ltrace_, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(fileColumn);
    lists->addLayout(traceColumn, 1);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addLayout(boxes);
    layout->addLayout(actions);
    layout->addWidget(rgTransfMode_);
    layout->addLayout(lists, 1);
    return panel;
}

// Has the update reset its counters and captions each time the window is shown; update_ answers
// through showUpdate().
void Tftpform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    update_->shown();
}

bool Tftpform::eventFilter(QObject* watched, QEvent* event) {
    // A press of the right mouse button in the File List empties it.
    if (watched == lFiles_->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The update holds the names as well, so it is asked to clear them and empties the widget
        // through clearFileList(). While an action is running it ignores the request, but the
        // press is swallowed all the same.
        update_->clearFileList();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns when the update has ended. The Ending is dropped because the update has already shown
// its errors and closed the window where needed.
void Tftpform::BitBtn2Click() {
    update_->startUpdate();
}

void Tftpform::Button2Click() {
    update_->logon();
}

void Tftpform::Button4Click() {
    update_->download();
}

void Tftpform::Button3Click() {
    update_->logoff();
}

// Unlike the other panel buttons, this one stays enabled during an action, which is when it is
// needed.
void Tftpform::Button6Click() {
    update_->abort();
}

void Tftpform::Button1Click() {
    update_->changeDirectory();
}

// The clicked name becomes the remote file, which "Download file" fetches and "Change Directory"
// appends to the remote path.
void Tftpform::lFilesClick(QListWidgetItem* item) {
    if (item)
        eRemoteFile_->setText(item->text());
}

void Tftpform::rgTransfModeClick() {
    const TransferMode modes[] = {TransferMode::Default, TransferMode::Ascii, TransferMode::Binary};
    for (int i = 0; i < 3; ++i)
        if (modeButtons_[i]->isChecked())
            update_->setTransferMode(modes[i]);
}

void Tftpform::BitBtn1Click() {
    update_->cancel();
}

// Nothing switches back: the window keeps the large size and the panel until it is destroyed.
void Tftpform::Button7Click() {
    panel_->show();
    setFixedSize(kDebugWidth, kDebugHeight);
}

// QDialog's own reject() is deliberately not called, as it would close the window without telling
// the update. cancel() ends in closeWindow(), which uses done() and so does not come back here.
void Tftpform::reject() {
    BitBtn1Click();
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. showUpdate() calls
// this on every redraw; without the comparison, ten redraws while busy would push ten wait cursors
// and a single restore would leave nine.
void Tftpform::setBusyCursor(bool busy) {
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Redraws everything from the display and keeps no state besides the cursor flag, so it may be
// called as often as the update likes.
void Tftpform::showUpdate(const UpdateDisplay& display) {
    updatinglabel_->setText(qs(display.heading));
    enginelabel_->setText(qs(display.fileName));
    enginelabel_->setVisible(display.fileNameShown);
    // An empty range would make the bar a busy indicator.
    ftpbar_->setRange(0, std::max(display.barMaximum, 1));
    // Uses the same lower limit as the range. With barMaximum 0 the range is 0 to 1 and the value
    // 0, an empty bar; with 5 files and position 5 the bar is full.
    ftpbar_->setValue(std::min(display.barPosition, std::max(display.barMaximum, 1)));
    ftpled_->setValue(display.done);
    ftptotalled_->setValue(display.total);
    // Both must hold: startEnabled goes false after a complete update, working is true during any
    // action.
    startButton_->setEnabled(display.startEnabled && !display.working);
    cancelButton_->setText(qs(display.closeCaption));
    // Abort, Cancel and Debug are left out on purpose, so they can still be clicked while an
    // action runs.
    for (QWidget* action :
         {static_cast<QWidget*>(logonButton_), static_cast<QWidget*>(logoffButton_),
          static_cast<QWidget*>(directoryButton_), static_cast<QWidget*>(downloadButton_)})
        action->setEnabled(!display.working);
    setBusyCursor(display.busyCursor);
}

void Tftpform::clearTrace() {
    ltrace_->clear();
}

void Tftpform::addTrace(const std::string& line) {
    ltrace_->addItem(qs(line));
    ltrace_->scrollToBottom();
}

void Tftpform::clearFileList() {
    lFiles_->clear();
}

void Tftpform::addFileEntry(const std::string& name) {
    lFiles_->addItem(qs(name));
}

// Takes the six edits as they stand at this moment. The user can type during an update, so a copy
// kept for long may be out of date.
UpdateBoxes Tftpform::boxes() {
    UpdateBoxes boxes;
    boxes.server = bytes(tHost_->text());
    boxes.user = bytes(tUser_->text());
    boxes.password = bytes(tPasswd_->text());
    boxes.remoteFile = bytes(eRemoteFile_->text());
    boxes.remotePath = bytes(eRemotePath_->text());
    boxes.localFile = bytes(eLocalFile_->text());
    return boxes;
}

void Tftpform::setBoxes(const UpdateBoxes& boxes) {
    // setText() moves the cursor to the end and drops the selection and undo history, so an edit
    // whose text is already right is left untouched.
    const auto put = [](QLineEdit* edit, const std::string& value) {
        const QString text = qs(value);
        if (edit->text() != text)
            edit->setText(text);
    };
    put(tHost_, boxes.server);
    put(tUser_, boxes.user);
    put(tPasswd_, boxes.password);
    put(eRemoteFile_, boxes.remoteFile);
    put(eRemotePath_, boxes.remotePath);
    put(eLocalFile_, boxes.localFile);
}

// Completion, failure and cancel can all end here, so the result is Accepted in each case and says
// nothing about the outcome.
void Tftpform::closeWindow() {
    // The update may still be on the stack (this runs inside its click); the dialog's loop ends
    // once it has returned.
    QDialog::done(QDialog::Accepted);
}

} // namespace torvane::ui
