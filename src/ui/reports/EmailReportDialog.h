#pragma once

#include "host/Host.h"
#include "net/SmtpMailer.h"
#include "reports/EmailReport.h"
#include "settings/AppSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace torvane::ui {

// "Torvane E-Mail Report": composes a submission or ranking report as plain text when it is
// shown, lets the user fill in the recipient and change the subject and the text, and sends it.
// It lives for one report: the main window creates it with what the report is made of (the
// E-Mail button of the Submit tab, the "EMAIL Report" button of the Ranking tab), after
// `checkEmailSettings`, shows it modally and destroys it.
//
// Send closes the dialog every time it is pressed, whether the mail went, failed, or a check
// stopped it; the user opens the dialog again to try again.
class Temailreport : public QDialog, private MailStatusSink {
    Q_OBJECT
public:
    Temailreport(Host& host, const AppSettings& settings, EmailReportKind kind,
                 EmailReportInputs inputs, QWidget* parent = nullptr);

    QLineEdit* mailto() const { return mailto_; }
    QLineEdit* subject() const { return subject_; }
    QPlainTextEdit* body() const { return body_; }
    QLabel* mailprog() const { return mailprog_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* closeButton() const { return close_; }

    // Empties the body and composes the report anew: subject from the settings, the body lines
    // of the report kind.
    void loaddata();
    // Send.
    void BitBtn1Click();
    // Close: empties the body, resets the progress bar and closes; a send under way is dropped.
    void BitBtn2Click();

public slots:
    void reject() override; // Escape and the close box act as Close

protected:
    void showEvent(QShowEvent* event) override; // FormShow

private:
    void mailStatus(const MailStatus& status) override;

    Host& host_;
    AppSettings settings_;
    EmailReportKind kind_;
    EmailReportInputs inputs_;
    SmtpMailer mailer_;

    QLineEdit* mailto_;
    QLineEdit* subject_;
    QPlainTextEdit* body_;
    QLabel* mailprog_;
    QProgressBar* progress_;
    QPushButton* send_;
    QPushButton* close_;
};

} // namespace torvane::ui
