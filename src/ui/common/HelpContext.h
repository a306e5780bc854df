#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>

namespace torvane::ui {

// Context help: a control carries a help-context number, and F1 opens the help page at the
// section of the nearest number from the focused control outwards.
void setHelpContext(QWidget* widget, int context);
// The number of the widget or of its nearest parent that has one; 0 for none.
int helpContext(const QWidget* widget);

// The help page's address: the page shipped in the data folder of the base directory (or,
// failing that, beside the installed program), at the section of the context (0: contents).
QString helpUrl(const std::filesystem::path& baseDir, int context);
// The help page's file, to name when no browser can show it.
QString helpPagePath(const std::filesystem::path& baseDir);

// A named control: its object name, its hint (when it has one) and its help number.
template <typename W> W* describe(W* widget, const char* name, const char* hint, int context) {
    widget->setObjectName(QString::fromLatin1(name));
    if (*hint)
        widget->setToolTip(QString::fromLatin1(hint));
    setHelpContext(widget, context);
    return widget;
}

} // namespace torvane::ui
