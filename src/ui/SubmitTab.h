#pragma once

#include <QWidget>

namespace torvane::ui {

class TForm1;

// The Submit tab: engines still to submit, the result lists, the sites to submit, the report
// buttons, the run controls and the status panel.
class SubmitTab : public QWidget {
    Q_OBJECT
public:
    explicit SubmitTab(TForm1* form, QWidget* parent = nullptr);

private:
    TForm1* form_;
};

} // namespace torvane::ui
