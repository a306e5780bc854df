#pragma once

#include <QLabel>
#include <QString>

namespace torvane::ui {

// The label before a control: its underlined letter (after "&") moves the focus to the control.
inline QLabel* caption(const char* text, QWidget* buddy, bool wrap = false) {
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setBuddy(buddy);
    label->setWordWrap(wrap);
    return label;
}

} // namespace torvane::ui
