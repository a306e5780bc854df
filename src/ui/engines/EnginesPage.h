#pragma once

#include "engines/EngineList.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;

namespace torvane::ui {

class TForm1;

// The Engines tab: the available engines, the engines to submit, and the buttons between them.
class EnginesPage : public QWidget {
    Q_OBJECT
public:
    explicit EnginesPage(TForm1* form, QWidget* parent = nullptr);

    // The catalogue, kept in list order. The lists are shared, never copied: the engine index
    // can hold millions of names.
    const EngineList& available() const { return available_; }
    // Taken by value, so that the index as read goes as soon as its sorted copy is made.
    void setAvailable(LineList engines);
    void addAvailable(const LineList& engines);
    // Engines to Submit (ListBox2), in list order.
    const EngineList& chosen() const { return chosen_; }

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
    void setChosen(EngineList engines);
    void chosenChanged();
    void showEnginesToSubmitCaption();

    TForm1* form_;
    EngineList available_;
    EngineList chosen_;
    QListView* listBox1_;
    QListView* listBox2_;
    QLabel* label1_;
    QLabel* label3_;
    QList<QPushButton*> buttons_;
};

} // namespace torvane::ui
