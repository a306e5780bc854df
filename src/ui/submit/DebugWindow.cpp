/*
 * Appends the HTTP answers of a run to a read-through text window as they arrive. The transfer
 * events drive it: a rule opens an answer, its chunks follow, and DONE with a second rule closes
 * it. All of them go through addLine, which writes at the end of the document and scrolls down.
 */
#include "ui/submit/DebugWindow.h"

#include "ui/common/Text.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace torvane::ui {

Tdebugfrm::Tdebugfrm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("debugfrm");
    setWindowTitle(QStringLiteral("HTTP Responses"));
    resize(701, 460);

    debuglist_ = new QPlainTextEdit(this);
    debuglist_->setObjectName("debuglist");
    debuglist_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo starts with one empty line; answers follow it.
    debuglist_->setPlainText(QString());

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("Button1");
    connect(close, &QPushButton::clicked, this, &Tdebugfrm::Button1Click);

    auto* panel = new QHBoxLayout;
    panel->addStretch(1);
    panel->addWidget(close);
    panel->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(debuglist_, 1);
    layout->addLayout(panel);
}

void Tdebugfrm::transfer(TransferEvent event, std::string_view data) {
    switch (event) {
    case TransferEvent::Start:
        addLine(QString::fromLatin1(kRule));
        break;
    case TransferEvent::Chunk:
        // A chunk becomes a text block of its own, so a body that arrives in two chunks gets a
        // break between them even in the middle of a line.
        addLine(qs(std::string(data)));
        break;
    case TransferEvent::End:
        addLine(QStringLiteral("DONE"));
        addLine(QString::fromLatin1(kRule));
        break;
    case TransferEvent::Header:
        break;
    }
}

// Every line goes after the last, the first one after the memo's opening empty line.
void Tdebugfrm::addLine(const QString& line) {
    // This cursor is separate from the widget's own, so adding text does not take over a selection
    // the user has made.
    QTextCursor cursor(debuglist_->document());
    cursor.movePosition(QTextCursor::End);
    // The new block comes before the text: after "A" and "B" the document holds an empty line, A,
    // B, with no empty line at the end.
    cursor.insertBlock();
    cursor.insertText(line);
    debuglist_->verticalScrollBar()->setValue(debuglist_->verticalScrollBar()->maximum());
}

void Tdebugfrm::Button1Click() {
    hide();
}

} // namespace torvane::ui
