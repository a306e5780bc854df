/*
 * Brings the program up in order: the application object, the splash, the main window's start-up
 * work, then the event loop.
 */
#include "ui/main/Launch.h"

#include "ui/common/Artwork.h"
#include "ui/main/Application.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SplashWindow.h"

#include <QApplication>
#include <QScreen>

#include <filesystem>
#include <memory>

namespace torvane::ui {

void startUp(TForm1& form, Tsplashfrm& splash) {
    form.host().setWindow(&splash);
    form.FormCreate();
    splash.waitUntilDone();
    form.host().setWindow(&form);
}

int launch(int argc, char** argv, const std::filesystem::path& baseDir) {
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(TForm1::kVersion));
    QApplication::setWindowIcon(programIcon());

    auto splash = std::make_unique<Tsplashfrm>();
    splash->show();
    // Draws the splash now, since the event loop has not started yet.
    splash->repaint();
    QCoreApplication::processEvents();

    TForm1 form(baseDir);
    startUp(form, *splash);
    // Only after startUp has pointed the host back at the main window may the splash be destroyed.
    splash.reset();

    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    return QApplication::exec();
}

} // namespace torvane::ui
