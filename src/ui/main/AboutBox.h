#pragma once

#include <QDialog>

namespace torvane::ui {

class TForm1;

// "About Torvane": the program's name, version and maker; "&Debug" opens the HTTP responses
// window.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(TForm1* form);

    void DebugClick();

private:
    TForm1* form_;
};

} // namespace torvane::ui
