#include "ui/main/Application.h"

#include <QMessageBox>

#include <exception>

namespace torvane::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The error's text may come from a server or a file: plain text, never markup.
        QMessageBox box(QMessageBox::Critical, applicationName(),
                        QString::fromLocal8Bit(error.what()), QMessageBox::Ok, activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    return false;
}

} // namespace torvane::ui
