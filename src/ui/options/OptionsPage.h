#pragma once

#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QPlainTextEdit;

namespace torvane::ui {

class IndexNowGroup;
class TForm1;
class Tlogview;

// The Options tab: the settings that survive a restart, the custom message for e-mail reports,
// and the error log buttons.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit OptionsPage(TForm1* form, QWidget* parent = nullptr);

    // Every setting shown here (all but the page builder's forwarding).
    AppSettings settings() const;
    void setSettings(const AppSettings& settings);

    QStringList customMessage() const;
    void setCustomMessage(const QStringList& lines);

    // The proxy port as the HTTP clients hold it: the last text of `proxyport` that was a whole
    // number, decimal or "0x" hexadecimal (80 until one is set). This is the one place the text
    // is read as a number.
    int proxyPortNumber() const { return proxyPortNumber_; }
    std::string proxyServer() const; // proxyserver's text

    void proxycheckClick();
    // Each change of either box reaches the submission transport at once.
    void proxyserverChange();
    void proxyportChange();
    void UpdatebtnClick(); // Update Engine Data
    void BitBtn4Click();   // View Error Log
    void BitBtn8Click();   // Clear Error Log

    // The viewer opened last, if any.
    Tlogview* lastLogView() const;
    IndexNowGroup* indexNowGroup() const { return indexNow_; }

private:
    QLineEdit* addEdit(const char* name, const char* hint, int helpContext);
    QCheckBox* addCheck(const char* name, const char* caption, const char* hint, int helpContext);
    void chooseWav(QLineEdit* path);

    TForm1* form_;
    QLineEdit* goldname_;
    QLineEdit* goldurl_;
    QCheckBox* proxycheck_;
    QLineEdit* proxyserver_;
    QLineEdit* proxyport_;
    QSpinBox* parallelrequests_;
    QLineEdit* smtpserv_;
    QComboBox* smtpsecurity_;
    QLineEdit* smtpuser_;
    QLineEdit* smtppassword_;
    QLineEdit* fromaddr_;
    QLineEdit* emailfrom_;
    QLineEdit* emailsubj_;
    QCheckBox* subwavchk_;
    QCheckBox* sitewavchk_;
    QCheckBox* completewavchk_;
    QCheckBox* failwavchk_;
    QLineEdit* subwav_;
    QLineEdit* sitewav_;
    QLineEdit* completewav_;
    QLineEdit* failwav_;
    QCheckBox* emailcheck_;
    QCheckBox* htmlcheck_;
    QCheckBox* textcheck_;
    QPlainTextEdit* custmemo_;
    IndexNowGroup* indexNow_;
    // The keys and address the rank engines of data/rank name.
    QLineEdit* searxnginstance_;
    QLineEdit* bravekey_;
    QLineEdit* serpapikey_;
    // Each rank engine's daily limit (0: none), and the text it was loaded from: a stored text
    // that is no number is kept until the box is changed.
    struct DailyLimitRow {
        std::string engine;
        QSpinBox* box;
        std::string loaded;
    };
    std::vector<DailyLimitRow> dailyLimits_;
    int proxyPortNumber_ = kDefaultProxyPort;
    QPointer<Tlogview> lastLogView_;
};

} // namespace torvane::ui
