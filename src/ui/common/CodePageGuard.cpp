/*
 * Keeps characters the code page cannot hold out of the program's text boxes. An event filter on
 * the application sees each box as it is shown and attaches a guard: a validator for line edits, a
 * contentsChange handler for document editors. The validator turns the edit down beforehand, while
 * the document handler lets the change finish and then removes the characters. Both report through
 * refuse(), which gathers a burst of refusals into one message. Boxes in file dialogs are left
 * alone.
 */
#include "ui/common/CodePageGuard.h"

#include "ui/common/Text.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QValidator>

namespace torvane::ui {

namespace {

// Set on a document editor once its handler is connected, since a box can be shown many times and
// a second connection would repeat the work.
constexpr const char* kGuardedProperty = "torvaneCodePageGuarded";

// The marks a text document keeps between its paragraphs and around frames and objects; they
// are structure, not text, and never reach the files as such.
bool isDocumentStructure(char16_t unit) {
    return unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator ||
           unit == QChar::ObjectReplacementCharacter || unit == 0xFDD0 || unit == 0xFDD1;
}

std::optional<char32_t> firstUnrepresentableText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A surrogate pair is reported as one character: D83D followed by DE00 comes back as
        // U+1F600, not as two halves.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(unit, text[i + 1]);
        if (!isDocumentStructure(unit.unicode()) && !representable(unit.unicode()))
            return unit.unicode();
    }
    return std::nullopt;
}

// Refuses any edit that brings a character the code page cannot hold, then asks the line edit's
// own validator, if it had one.
class CodePageValidator : public QValidator {
public:
    CodePageValidator(CodePageGuard* guard, const QValidator* inner, QObject* parent)
        : QValidator(parent), guard_(guard), inner_(inner) {}

    State validate(QString& input, int& position) const override {
        // Invalid makes the line edit drop the change and keep its former text. The refusal holds
        // even when the guard is gone; only the message is lost.
        if (const auto refused = firstUnrepresentableText(input)) {
            if (guard_)
                guard_->refuse(*refused);
            return Invalid;
        }
        return inner_ ? inner_->validate(input, position) : Acceptable;
    }
    void fixup(QString& input) const override {
        if (inner_)
            inner_->fixup(input);
    }

private:
    QPointer<CodePageGuard> guard_;
    QPointer<const QValidator> inner_;
};

// Takes every character the code page cannot hold out of a document, from the end so that the
// positions ahead stay valid.
void dropUnrepresentable(QTextDocument* document) {
    QTextCursor cursor(document);
    // The edit block makes all the removals a single undo step.
    cursor.beginEditBlock();
    for (int at = document->characterCount() - 1; at >= 0; --at) {
        const QChar unit = document->characterAt(at);
        int length = 1;
        // Going backwards, the low half of a pair is met first. With a pair at 5 and 6, the index
        // steps from 6 to 5, both units are removed, and the loop goes on at 4.
        if (unit.isLowSurrogate() && at > 0 && document->characterAt(at - 1).isHighSurrogate()) {
            --at;
            length = 2;
        } else if (isDocumentStructure(unit.unicode()) || representable(unit.unicode())) {
            continue;
        }
        cursor.setPosition(at);
        cursor.setPosition(at + length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

bool inFileDialog(const QWidget* widget) {
    return qobject_cast<const QFileDialog*>(widget->window()) != nullptr;
}

} // namespace

CodePageGuard& CodePageGuard::install() {
    // The guard belongs to the application object. The QPointer turns null when that is destroyed,
    // so a later call makes a new guard instead of returning a dead one.
    static QPointer<CodePageGuard> guard;
    if (!guard)
        guard = new CodePageGuard(qApp);
    return *guard;
}

CodePageGuard::CodePageGuard(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

QString CodePageGuard::refusalMessage(char32_t character) {
    // The code is padded to at least four digits: 0x3A9 reads "03A9", while 0x1F600 stays "1F600".
    const QString code =
        QString::number(static_cast<uint>(character), 16).toUpper().rightJustified(4, '0');
    return QStringLiteral("The character \"%1\" (U+%2) cannot be used: Torvane's files hold only "
                          "the characters of the Western European code page (windows-1252).")
        .arg(QString::fromUcs4(&character, 1), code);
}

// Called in the middle of an edit, so the message waits for the event loop. Until it is shown,
// further refusals are dropped and the first character is the one named. The flag is cleared
// before report_ runs, so a refusal during the report can queue its own.
void CodePageGuard::refuse(char32_t character) {
    if (reportPending_)
        return;
    reportPending_ = true;
    QTimer::singleShot(0, this, [this, character] {
        reportPending_ = false;
        if (report_)
            report_(refusalMessage(character));
    });
}

bool CodePageGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (auto* line = qobject_cast<QLineEdit*>(watched)) {
            guard(line);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
            guard(plain, plain->document(), [plain] { return plain->isReadOnly(); });
        } else if (auto* rich = qobject_cast<QTextEdit*>(watched)) {
            guard(rich, rich->document(), [rich] { return rich->isReadOnly(); });
        }
    }
    // The filter only watches: the show event goes on to the box as usual.
    return QObject::eventFilter(watched, event);
}

// An existing validator is wrapped, not lost. If other code sets a new validator later, the next
// show wraps that one. The line edit inside a spin box keeps the validator it has.
void CodePageGuard::guard(QLineEdit* edit) {
    if (dynamic_cast<const CodePageValidator*>(edit->validator()) || inFileDialog(edit) ||
        qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
        return;
    edit->setValidator(new CodePageValidator(this, edit->validator(), edit));
}

void CodePageGuard::guard(QWidget* edit, QTextDocument* document,
                          const std::function<bool()>& readOnly) {
    if (edit->property(kGuardedProperty).toBool() || inFileDialog(edit))
        return;
    edit->setProperty(kGuardedProperty, true);
    QPointer<QTextDocument> guarded(document);
    connect(document, &QTextDocument::contentsChange, this,
            [this, guarded, readOnly](int position, int, int added) {
                // Pure removals add nothing to check, which also ends the chain when
                // dropUnrepresentable() changes the document itself.
                if (added <= 0 || readOnly())
                    return;
                QTextCursor range(guarded);
                range.setPosition(position);
                // characterCount() includes the closing paragraph mark, which a cursor cannot
                // pass. For "hello" the count is 6, so a change reported as 6 added at position 0
                // is cut to 5.
                range.setPosition(std::min(position + added, guarded->characterCount() - 1),
                                  QTextCursor::KeepAnchor);
                const auto refused = firstUnrepresentableText(range.selectedText());
                if (!refused)
                    return;
                refuse(*refused);
                // The document is in the middle of its change: the characters go once it is done.
                QTimer::singleShot(0, this, [guarded] {
                    if (guarded)
                        dropUnrepresentable(guarded);
                });
            });
}

} // namespace torvane::ui
