/*
 * Shows a fixed-size picture in a frameless window and starts a single-shot timer on creation;
 * waitUntilDone then blocks its caller in a local event loop, in which painting goes on, until
 * that timer has fired.
 */
#include "ui/main/SplashWindow.h"

#include "ui/common/Artwork.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace torvane::ui {

Tsplashfrm::Tsplashfrm(int minimumMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("splashfrm");
    setFixedSize(270, 91);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    splashtimer_.setObjectName("splashtimer");
    splashtimer_.setSingleShot(true);
    splashtimer_.setTimerType(Qt::PreciseTimer); // never shorter than its interval
    connect(&splashtimer_, &QTimer::timeout, this, &Tsplashfrm::splashtimerTimer);
    splashtimer_.start(minimumMs);
}

void Tsplashfrm::splashtimerTimer() {
    showing_ = false;
}

void Tsplashfrm::waitUntilDone() {
    // The timer fires once, so after its tick nothing would quit the loop below and the wait would
    // never end.
    if (!showing_)
        return;
    QEventLoop loop;
    connect(&splashtimer_, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();
}

void Tsplashfrm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, splashPicture(size()));
}

} // namespace torvane::ui
