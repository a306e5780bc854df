#pragma once

#include "indexnow/IndexNowSubmitter.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace torvane::ui {

class TForm1;

// File > "Submit Sitemap (IndexNow)...": a sitemap (its address or file) and the engines to send
// its URLs to, a progress bar across the POSTs, one line per POST, and Cancel. The work is
// IndexNowSubmitter's; the key and the proxy are the Options tab's.
class Tindexnowform : public QDialog, private IndexNowView {
    Q_OBJECT
public:
    explicit Tindexnowform(TForm1* form);
    ~Tindexnowform() override;

    void browsebtnClick(); // "Browse...": a sitemap file
    void submitbtnClick(); // "Submit": runs until every POST is done or Cancel
    void cancelbtnClick(); // "Cancel": stops a submission at once; closes the dialog otherwise

    bool running() const { return submitter_.running(); }

public slots:
    // Escape and the close box are "Cancel".
    void reject() override;

private:
    void status(const std::string& text) override;
    void recorded(const std::string& line) override;
    void notice(const std::string& text) override;
    void progress(int done, int total) override;
    void setRunning(bool running);

    TForm1* form_;
    QLineEdit* sitemapedit_;
    QPushButton* browsebtn_;
    QListWidget* enginelist_;
    QProgressBar* progressbar_;
    QListWidget* postlist_;
    QLabel* statuslabel_;
    QPushButton* submitbtn_;
    QPushButton* cancelbtn_;
    IndexNowSubmitter submitter_;
};

} // namespace torvane::ui
