/*
 * Shows a modal notice that is left through its Resume button: the click ends in accept(), while
 * reject() is emptied so that cancelling has no effect.
 */
#include "ui/PauseDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvane::ui {

// CustomizeWindowHint turns off the default title bar hints, so the bar is asked for a title but
// no close button.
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
    // Wide enough for the first sentence, so the text breaks into its two sentences.
    const QFontMetrics metrics(text->font());
    // The 8 extra pixels keep the sentence from wrapping early: a measured width of 200 gives 208,
    // while 150 gives the minimum of 177.
    text->setFixedWidth(
        std::max(177, metrics.horizontalAdvance(QStringLiteral("The current submission run is "
                                                               "paused.")) +
                          8));

    resume_->setObjectName("BitBtn1");
    resume_->setDefault(true);
    resume_->setAutoDefault(true);
    connect(resume_, &QPushButton::clicked, this, &TPause::BitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(resume_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(193, 81);
}

void TPause::BitBtn1Click() {
    accept();
}

void TPause::reject() {
    // Escape and the window manager's close do not resume the run.
}

} // namespace torvane::ui
