#pragma once

#include "pagebuilder/EntryPage.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace torvane::ui {

class TForm1;

// The Page Builder tab: the fields of the entry page, filled from the current site whenever the
// focus comes into the tab, and Generate, which writes the page where the user chooses. The
// Auto-Forward option is one of the settings.
class PageBuilderPage : public QWidget {
    Q_OBJECT
public:
    explicit PageBuilderPage(TForm1* form, QWidget* parent = nullptr);

    bool forward() const;
    void setForward(bool forward);
    // The form Generate writes: the classic entry page (the default) or the modern page.
    bool modern() const;
    // The page as the fields hold it now.
    torvane::EntryPage entryPage() const;

    // The focus came into the tab: title, description and keywords from the current site.
    void TabSheet4Enter();
    // Generate: checks, asks for the file, writes the page and names the file.
    void BitBtn7Click();

private:
    void focusMoved(QWidget* old, QWidget* now);
    void formChosen();

    TForm1* form_;
    QLineEdit* pbtitleedit_;
    QLineEdit* pbdescedit_;
    std::array<QLineEdit*, torvane::EntryPage::kKeywordCount> pbkeyedits_{};
    QLineEdit* pburledit_;
    QLineEdit* pnimage_;
    QCheckBox* forwardcheck_;
    QRadioButton* pbclassic_;
    QRadioButton* pbmodern_;
};

} // namespace torvane::ui
