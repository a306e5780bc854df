#include "ui/main/Application.h"

#include <QMessageBox>

#include <exception>

namespace torvane::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        QMessageBox::critical(activeWindow(), applicationName(),
                              QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace torvane::ui
