#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace torvane::ui {

class TForm1;

// The Engines tab: the available engines, the engines to submit, and the buttons between them.
class EnginesPage : public QWidget {
    Q_OBJECT
public:
    explicit EnginesPage(TForm1* form, QWidget* parent = nullptr);

    QStringList available() const;
    // The catalogue; kept sorted.
    void setAvailable(const QStringList& engines);
    void addAvailable(const QStringList& engines);
    QStringList chosen() const;

    void setButtonsEnabled(bool enabled);
    // "N Search Engines Available", when the page control takes the focus.
    void showAvailableCount();

    void Button1Click();  // Move Selected
    void Button2Click();  // Select All Engines
    void BitBtn5Click();  // All Major Engines
    void Button3Click();  // Clear All Engines
    void ListBox1Click(); // the selection count
    void ListBox2DblClick();

private:
    void setChosen(const QStringList& engines);
    void chosenChanged();
    void showEnginesToSubmitCaption();

    TForm1* form_;
    QListWidget* listBox1_;
    QListWidget* listBox2_;
    QLabel* label1_;
    QLabel* label3_;
    QList<QPushButton*> buttons_;
};

} // namespace torvane::ui
