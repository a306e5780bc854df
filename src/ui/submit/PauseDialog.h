#pragma once

#include <QDialog>

class QPushButton;

namespace torvane::ui {

// "Torvane Paused": holds a submission run until the user presses Resume. It has no close box
// and ignores Escape, so Resume is the only way on.
class TPause : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kText =
        "The current submission run is paused.  Press 'Resume' to continue.";

    explicit TPause(QWidget* parent = nullptr);

    QPushButton* resumeButton() const { return resume_; }
    // Resume: closes the dialog; the run then sets its status and lamp back.
    void BitBtn1Click();

public slots:
    void reject() override;

private:
    QPushButton* resume_;
};

} // namespace torvane::ui
