#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;

namespace torvane::ui {

// Keeps every text box of every window to the characters the files can hold (see Text.h), so
// that nothing typed or pasted is turned into "?" when it is saved or sent.
//
// One guard watches the whole application: each line edit (the editable part of a combo box
// included) and each multi-line box is guarded when it is first shown, whichever window it
// belongs to, so a window needs to do nothing for it. A line edit refuses an edit that brings
// such a character, as it refuses one its own validator rejects; a multi-line box drops such
// characters again as they arrive. Either way the user is told which character was refused. File
// dialogs are left alone: they name files, not site data.
class CodePageGuard : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;

    // The application's guard, made and installed on first use; it lives as long as the
    // application.
    static CodePageGuard& install();

    // Where refusals are told (the main window's message box). It is called from the event
    // loop once the refused edit has been undone; several refusals in one go are told once.
    void setReport(Report report) { report_ = std::move(report); }

    // "The character "→" (U+2192) cannot be used: ..."
    static QString refusalMessage(char32_t character);

    // A guarded box met the character.
    void refuse(char32_t character);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CodePageGuard(QObject* parent);
    void guard(QLineEdit* edit);
    void guard(QWidget* edit, QTextDocument* document, const std::function<bool()>& readOnly);

    Report report_;
    bool reportPending_ = false;
};

} // namespace torvane::ui
