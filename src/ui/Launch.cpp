/*
 * Brings the program up in a fixed order: application object, splash, main window, and last the
 * event loop, whose exit code becomes the result.
 */
#include "ui/Launch.h"

#include "ui/Application.h"
#include "ui/Artwork.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

#include <QApplication>
#include <QScreen>

#include <filesystem>
#include <memory>

namespace torvane::ui {

int launch(int argc, char** argv) {
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(TForm1::kVersion));
    QApplication::setWindowIcon(programIcon());

    auto splash = std::make_unique<Tsplashfrm>();
    splash->show();
    splash->repaint();
    // exec() has not started yet, so the queued events are delivered by hand to let the splash
    // appear before the start-up work.
    QCoreApplication::processEvents();

    // The start-up work runs while the splash is up; its messages appear over it.
    TForm1 form(std::filesystem::current_path());
    form.FormCreate();
    splash->waitUntilDone();
    splash.reset();

    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    return QApplication::exec();
}

} // namespace torvane::ui
