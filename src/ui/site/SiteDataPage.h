#pragma once

#include "site/SiteRecord.h"

#include <QString>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace torvane::ui {

class TForm1;

// The Site Data tab: the current site's fields, its last-submission line, and the buttons that
// clear the fields and save and load profiles.
class SiteDataPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDescriptionLimit = 256;
    static constexpr const char* kCategoryPrompt = "SELECT A CATEGORY ";

    explicit SiteDataPage(TForm1* form, QWidget* parent = nullptr);

    SiteRecord record() const;
    void setRecord(const SiteRecord& record);
    void setLastRunText(const QString& text);
    QString lastRunText() const;
    void setCategories(const QStringList& categories);
    // url = url1 + url2 (leaving the address box, around the profile dialogs).
    void updateUrl();

    void cleardbbClick();
    void loaddbbClick();
    void savedbbClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addEdit(const char* name, const char* hint, int helpContext);
    void limitDescription();

    TForm1* form_;
    QComboBox* url1_;
    QLineEdit* url2_;
    QLineEdit* url_;
    QLineEdit* title_;
    QPlainTextEdit* desc_;
    QComboBox* category_;
    std::array<QLineEdit*, SiteRecord::kKeywordCount> keys_{};
    QLineEdit* name_;
    QLineEdit* email_;
    QLineEdit* company_;
    QLineEdit* address_;
    QLineEdit* city_;
    QLineEdit* state_;
    QLineEdit* zip_;
    QLineEdit* country_;
    QLineEdit* phone_;
    QLineEdit* fax_;
    QLabel* lastruntext_;
};

} // namespace torvane::ui
