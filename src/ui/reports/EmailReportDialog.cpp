/*
 * Composes a report into editable fields and mails whatever the fields hold when Send is pressed.
 * Showing the dialog runs `loaddata`, which fills the subject and body from a draft; Send builds a
 * new draft from the widgets, so the user's edits are what goes out. While the mail is under way
 * the dialog is also the sink for progress, and its buttons can still be pressed, so both handlers
 * ask `mailer_.sending()` first. Every way of closing without sending goes through `BitBtn2Click`.
 */
#include "ui/reports/EmailReportDialog.h"

#include "reports/EmailSend.h"
#include "ui/common/Text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace torvane::ui {

// `host_` is a reference and must outlive the dialog. The settings and inputs are held by value,
// so later changes to the caller's settings don't reach this report.
Temailreport::Temailreport(Host& host, const AppSettings& settings, EmailReportKind kind,
                           EmailReportInputs inputs, QWidget* parent)
    : QDialog(parent), host_(host), settings_(settings), kind_(kind), inputs_(std::move(inputs)),
      mailer_(host), mailto_(new QLineEdit(this)), subject_(new QLineEdit(this)),
      body_(new QPlainTextEdit(this)), mailprog_(new QLabel(this)),
      progress_(new QProgressBar(this)), send_(new QPushButton(QStringLiteral("Send"), this)),
      close_(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName("emailreport");
    setWindowTitle(QStringLiteral("Torvane E-Mail Report"));
    setModal(true);

    mailto_->setObjectName("mailto");
    subject_->setObjectName("subject");
    body_->setObjectName("body");
    mailprog_->setObjectName("mailprog");
    mailprog_->setTextFormat(Qt::PlainText); // the mail server's answers
    progress_->setObjectName("ProgressBar1");
    send_->setObjectName("BitBtn1");
    close_->setObjectName("BitBtn2");

    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    body_->setFont(fixed);
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setMinimumSize(560, 320);

    progress_->setRange(0, 100);
    progress_->setValue(0);

    // Enter in the recipient or subject field presses Send. Close is not auto-default, so it
    // doesn't take over that role when it has the focus.
    send_->setDefault(true);
    send_->setAutoDefault(true);
    close_->setAutoDefault(false);
    connect(send_, &QPushButton::clicked, this, &Temailreport::BitBtn1Click);
    connect(close_, &QPushButton::clicked, this, &Temailreport::BitBtn2Click);

    auto* fields = new QFormLayout;
    auto* toLabel = new QLabel(QStringLiteral("To:"), this);
    toLabel->setObjectName("Label1");
    toLabel->setBuddy(mailto_);
    auto* subjectLabel = new QLabel(QStringLiteral("Subject:"), this);
    subjectLabel->setObjectName("Label2");
    subjectLabel->setBuddy(subject_);
    fields->addRow(toLabel, mailto_);
    fields->addRow(subjectLabel, subject_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mailprog_, 1);
    buttons->addWidget(progress_, 1);
    buttons->addWidget(send_);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(body_, 1);
    layout->addLayout(buttons);
}

void Temailreport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Composing again then would wipe out the user's edits.
    if (!event->spontaneous())
        loaddata();
}

void Temailreport::loaddata() {
    body_->clear();
    progress_->setValue(0);
    // The qualification is needed: inside the class, the plain name finds this member function and
    // hides the free one.
    const EmailReportDraft draft = torvane::loaddata(kind_, settings_, inputs_);
    subject_->setText(qs(draft.subject));
    body_->setPlainText(qsList(draft.body).join(QLatin1Char('\n')));
}

void Temailreport::BitBtn1Click() {
    if (mailer_.sending())
        return; // pressed again from inside the send's own wait
    // Splitting on the line feed undoes the join in `loaddata`, and blank lines survive. An
    // emptied body gives one empty line, not an empty list.
    const EmailReportDraft draft{bytes(subject_->text()),
                                 bytesList(body_->toPlainText().split(QLatin1Char('\n')))};
    const SendResult result =
        sendReport(host_, mailer_, settings_, bytes(mailto_->text()), draft, *this);
    // An abandoned send is the user's own doing through Close, so it shows no error.
    if (result.sendFailed() && result.outcome != SendOutcome::Abandoned)
        host_.showError(result.error);
    done(result.sent() ? QDialog::Accepted : QDialog::Rejected);
}

void Temailreport::BitBtn2Click() {
    if (mailer_.sending())
        mailer_.abandon();
    body_->clear();
    progress_->setValue(0);
    done(QDialog::Rejected);
}

// Qt calls this for Escape and the close box. `BitBtn2Click` ends with `done`, which doesn't call
// `reject`, so there is no recursion.
void Temailreport::reject() {
    BitBtn2Click();
}

void Temailreport::mailStatus(const MailStatus& status) {
    // Text and progress are updated independently: an empty text or a negative progress leaves its
    // widget as it was. Progress 40 with no text moves only the bar.
    if (!status.text.empty())
        mailprog_->setText(qs(status.text));
    if (status.progress >= 0)
        progress_->setValue(status.progress);
}

} // namespace torvane::ui
