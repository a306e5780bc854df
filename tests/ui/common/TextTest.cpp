// Window text and file bytes: the windows-1252 conversion, and the refusal of characters it
// cannot hold in every box of every window.

#include "ui/UiTestSupport.h"

#include "site/ProfileStore.h"
#include "ui/common/QtHost.h"
#include "ui/common/Text.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace torvane;
using namespace torvane::test;
using torvane::ui::bytes;
using torvane::ui::qs;

namespace {

// Types each character as a key press carrying it, as a keyboard layout or an input method
// would (QTest's own key clicks only carry Latin-1).
void type(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString character(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            character += text[++i];
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

const QString kTypographic = QStringLiteral("Joe’s “Best” Widgets – €5");
const std::string kTypographicBytes = "Joe\x92s \x93"
                                      "Best\x94 Widgets \x96 \x80"
                                      "5";

} // namespace

class TextTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteReadsBackAsItself();
    void typographicTextIsStoredAsItsCodePageBytes();
    void everyBoxRefusesWhatTheCodePageCannotHold();
    void browserAddressKeepsTheTypedBytes();
    void serverTextInAMessageBoxIsShownAsText();

private:
    ConfigHome config_;
};

void TextTest::everyByteReadsBackAsItself() {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    QCOMPARE(bytes(qs(all)), all);

    const struct {
        unsigned char byte;
        char16_t shown;
    } cases[] = {{0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D},
                 {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D},
                 {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}};
    for (const auto& c : cases) {
        const QString text = qs(std::string(1, static_cast<char>(c.byte)));
        QCOMPARE(text.size(), qsizetype(1));
        QCOMPARE(text[0].unicode(), c.shown);
    }
}

void TextTest::typographicTextIsStoredAsItsCodePageBytes() {
    QCOMPARE(bytes(kTypographic), kTypographicBytes);
    QCOMPARE(qs(kTypographicBytes), kTypographic);
    // Only text the program makes itself can still hold such a character.
    QCOMPARE(bytes(QStringLiteral("a→b😀c")), std::string("a?b?c"));
}

void TextTest::everyBoxRefusesWhatTheCodePageCannotHold() {
    TempDir base;
    layOutBase(base);
    Window window(base.path());
    window->FormCreate();
    window->show();

    // A window made after the main window, which does nothing about the code page itself.
    QDialog later(window.form.get());
    auto* laterEdit = new QLineEdit(&later);
    auto* laterMemo = new QPlainTextEdit(&later);
    auto* layout = new QVBoxLayout(&later);
    layout->addWidget(laterEdit);
    layout->addWidget(laterMemo);
    later.show();

    using Page = ui::TForm1::Page;
    struct Box {
        Page page;
        const char* name;
        QWidget* widget;
        std::function<QString()> text;
        std::function<void(const QString&)> paste;
    };
    const auto lineBox = [](Page page, const char* name, QLineEdit* edit) {
        return Box{page, name, edit, [edit] { return edit->text(); },
                   [edit](const QString& text) {
                       QGuiApplication::clipboard()->setText(text);
                       edit->paste();
                   }};
    };
    const auto memoBox = [](Page page, const char* name, QPlainTextEdit* memo) {
        return Box{page, name, memo, [memo] { return memo->toPlainText(); },
                   [memo](const QString& text) {
                       QGuiApplication::clipboard()->setText(text);
                       memo->paste();
                   }};
    };
    const Box boxes[] = {
        lineBox(Page::SiteData, "title", window.find<QLineEdit>("title")),
        lineBox(Page::SiteData, "category", window.find<QComboBox>("category")->lineEdit()),
        memoBox(Page::SiteData, "desc", window.find<QPlainTextEdit>("desc")),
        memoBox(Page::Options, "custmemo", window.find<QPlainTextEdit>("custmemo")),
        lineBox(Page::SiteData, "later edit", laterEdit),
        memoBox(Page::SiteData, "later memo", laterMemo),
    };
    for (const Box& box : boxes) {
        window->showPage(box.page);
        window.messages.clear();
        const QString before = box.text();
        type(box.widget, QStringLiteral("ok→"));
        QTRY_VERIFY2(box.text() == before + QStringLiteral("ok"), box.name);
        QTRY_COMPARE(window.messages.size(), qsizetype(1));
        QVERIFY2(window.messages[0].contains(QStringLiteral("\"→\" (U+2192)")),
                 qPrintable(window.messages[0]));

        // A paste holding one such character: a line edit refuses all of it, a memo keeps the
        // rest.
        window.messages.clear();
        box.paste(QStringLiteral("x😀y"));
        const bool memo = qobject_cast<QPlainTextEdit*>(box.widget) != nullptr;
        QTRY_VERIFY2(box.text() == before + QStringLiteral("ok") + (memo ? "xy" : ""), box.name);
        QTRY_COMPARE(window.messages.size(), qsizetype(1));
        QVERIFY2(window.messages[0].contains(QStringLiteral("(U+1F600)")),
                 qPrintable(window.messages[0]));
    }

    // What the code page holds goes in, and reaches the files as its bytes.
    auto* title = window.find<QLineEdit>("title");
    title->clear();
    type(title, kTypographic);
    QCOMPARE(title->text(), kTypographic);
    QCOMPARE(window->siteRecord().title, kTypographicBytes);
}

void TextTest::browserAddressKeepsTheTypedBytes() {
    // A search text typed with "é" and "€" (code-page bytes E9 and 80) reaches the browser as
    // that text, which it sends as UTF-8, as today's engines read it, and as torvane check-site
    // sends it; an address already escaped stays as it is.
    const QUrl url = ui::browserUrl("http://search.example/q?s=caf\xe9 \x80"
                                    "5&t=a%20b");
    QVERIFY(url.isValid());
    QCOMPARE(url.toEncoded(),
             QByteArray("http://search.example/q?s=caf%C3%A9%20%E2%82%AC5&t=a%20b"));
}

// A result server's status line is text: the message box (the rank check's "Error   : " box, any
// error) shows its characters, markup included, with no live link and its three spaces kept.
void TextTest::serverTextInAMessageBoxIsShownAsText() {
    const QString hostile = qs(R"(Error   : 500 <a href="http://evil.example/">Click here</a>)");
    // Left to guess, Qt takes this for markup: a live link, the spaces collapsed to one.
    QVERIFY(Qt::mightBeRichText(hostile));
    ui::QtHost host;
    for (const bool asError : {false, true}) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            if (label) {
                shown = label->text();
                format = label->textFormat();
            }
            box->accept();
        });
        if (asError)
            host.showError(bytes(hostile));
        else
            host.showMessage(bytes(hostile));
        QCOMPARE(shown, hostile);
        QCOMPARE(format, Qt::PlainText);
    }
}

QTEST_MAIN(TextTest)
#include "TextTest.moc"
