#include "ui/submit/PauseDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace torvane::ui {

namespace {

// The dialog's client area, and the space around and between its two parts.
constexpr int kWidth = 193;
constexpr int kHeight = 81;
constexpr int kMargin = 6;
constexpr qreal kSmallestPoints = 6;

// The lines a text takes when it is wrapped at word boundaries to the width.
int lineCount(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

TPause::TPause(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      resume_(new QPushButton(QStringLiteral("Resume"), this)) {
    setObjectName("Pause");
    setWindowTitle(QStringLiteral("Torvane Paused"));
    setModal(true);

    auto* text = new QLabel(QString::fromLatin1(kText), this);
    text->setObjectName("Label1");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);

    resume_->setObjectName("BitBtn1");
    resume_->setDefault(true);
    resume_->setAutoDefault(true);
    connect(resume_, &QPushButton::clicked, this, &TPause::BitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(text, 1);
    layout->addWidget(resume_, 0, Qt::AlignHCenter);
    setFixedSize(kWidth, kHeight);

    // The dialog keeps its size; the text takes a font small enough to go on two lines there,
    // whatever the desktop's font.
    QFont font = text->font();
    while (lineCount(text->text(), font, kWidth - 2 * kMargin) > 2 &&
           font.pointSizeF() > kSmallestPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    text->setFont(font);
}

void TPause::BitBtn1Click() {
    accept();
}

void TPause::reject() {
    // Escape and the window manager's close do not resume the run.
}

} // namespace torvane::ui
