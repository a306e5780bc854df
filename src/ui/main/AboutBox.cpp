/*
 * Builds a dialog of fixed size with the program's icon, name, version and description, where OK
 * closes it and Debug passes the request on to the main window.
 */
#include "ui/main/AboutBox.h"

#include "ui/common/Artwork.h"
#include "ui/main/MainWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvane::ui {

TAboutBox::TAboutBox(TForm1* form)
    : QDialog(form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), form_(form) {
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("About Torvane"));

    auto* picture = new QLabel(this);
    picture->setObjectName("ProgramIcon");
    picture->setPixmap(programIcon().pixmap(64, 64));
    // The label detects the tags and shows the name as rich text, whereas the description below is
    // plain text, where the newline breaks the line.
    auto* product = new QLabel(QStringLiteral("<b>Torvane(tm)</b>"), this);
    product->setObjectName("ProductName");
    // The version comes from the main window's constant, so it is not repeated here.
    auto* version =
        new QLabel(QStringLiteral("Version %1").arg(QString::fromLatin1(TForm1::kVersion)), this);
    version->setObjectName("Version");
    auto* copyright = new QLabel(QStringLiteral("Copyright Quillon"), this);
    copyright->setObjectName("Copyright");
    auto* comments = new QLabel(
        QStringLiteral("Submits web sites to search engines and directories,\nchecks their "
                       "ranking and reports the results."),
        this);
    comments->setObjectName("Comments");

    auto* debug = new QPushButton(QStringLiteral("&Debug"), this);
    debug->setObjectName("debugbtn");
    // An auto-default button would take over the Enter key when focused; with this off, OK remains
    // the default.
    debug->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    connect(debug, &QPushButton::clicked, this, &TAboutBox::DebugClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addWidget(version);
    text->addWidget(copyright);
    text->addSpacing(8);
    text->addWidget(comments);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(text);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(debug);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so longer text makes it larger and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Does not close this box, which stays open behind the request.
void TAboutBox::DebugClick() {
    form_->openDebugWindow();
}

} // namespace torvane::ui
