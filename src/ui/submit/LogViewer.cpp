/*
 * Reads, clears and displays error.log. The free functions work on the file in a given base
 * directory; the window holds lines in a list and does not read the file itself, so a caller
 * passes them in through setLines. Its clear button is where the two meet: the file is emptied
 * first, and the list follows.
 */
#include "ui/submit/LogViewer.h"

#include "submit/ErrorLog.h"
#include "ui/common/QtHost.h"
#include "ui/common/Text.h"
#include "ui/main/MainWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace torvane::ui {

bool errorLogExists(const std::filesystem::path& baseDir) {
    return ErrorLog(baseDir / "error.log").exists();
}

QStringList errorLogLines(const std::filesystem::path& baseDir) {
    return qsList(ErrorLog(baseDir / "error.log").lines());
}

bool clearErrorLog(const std::filesystem::path& baseDir, QtHost& host) {
    try {
        // An exception from the log ends here and becomes a shown error and a false result, so
        // callers need no try block of their own.
        ErrorLog(baseDir / "error.log").clear();
    } catch (const std::exception& error) {
        host.showError(error.what());
        return false;
    }
    return true;
}

Tlogview::Tlogview(TForm1* form) : QWidget(form, Qt::Window), form_(form) {
    setObjectName("logview");
    setWindowTitle(QStringLiteral("Torvane Error Log"));
    resize(560, 360);

    lTrace_ = new QListWidget(this);
    lTrace_->setObjectName("lTrace");
    lTrace_->setToolTip("Click the View Error Log Button to see the error log.");
    QFont mono(QStringLiteral("Monospace"));
    // Where no font named Monospace is installed, the hint makes Qt look for another typewriter
    // font.
    mono.setStyleHint(QFont::TypeWriter);
    lTrace_->setFont(mono);

    auto* clear = new QPushButton(QStringLiteral("Clear Error &Log"), this);
    clear->setObjectName("BitBtn8");
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName("BitBtn1");
    connect(clear, &QPushButton::clicked, this, &Tlogview::BitBtn8Click);
    connect(close, &QPushButton::clicked, this, &Tlogview::BitBtn1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lTrace_, 1);
    layout->addLayout(buttons);
}

// The new lines replace the old ones, so passing the same log twice does not double the entries.
void Tlogview::setLines(const QStringList& lines) {
    lTrace_->clear();
    lTrace_->addItems(lines);
}

QStringList Tlogview::lines() const {
    QStringList result;
    for (int i = 0; i < lTrace_->count(); ++i)
        result << lTrace_->item(i)->text();
    return result;
}

void Tlogview::clearList() {
    lTrace_->clear();
}

void Tlogview::BitBtn8Click() {
    // On failure the list keeps its lines, since the file still holds them, and the success
    // message is skipped.
    if (!clearErrorLog(form_->baseDir(), form_->host()))
        return;
    clearList();
    form_->host().showMessage("Error Log Cleared");
}

void Tlogview::BitBtn1Click() {
    hide();
}

} // namespace torvane::ui
