#pragma once

#include <QApplication>

namespace torvane::ui {

// The application object. An error that a handler did not expect (a file that cannot be written,
// say) ends that handler and is shown in a message box, instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace torvane::ui
