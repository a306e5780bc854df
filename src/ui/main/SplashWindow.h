#pragma once

#include <QTimer>
#include <QWidget>

namespace torvane::ui {

// The start-up picture: borderless, 270 by 91, centred. It stays until its timer has fired once
// (at least 1800 ms after it was created) and the main window has been created, whichever is
// later.
class Tsplashfrm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumMs = 1800;

    explicit Tsplashfrm(int minimumMs = kMinimumMs);

    // Set on creation, cleared by the timer's first tick.
    bool showing() const { return showing_; }
    // Lets window messages through until the timer has fired.
    void waitUntilDone();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void splashtimerTimer();

    QTimer splashtimer_;
    bool showing_ = true;
};

} // namespace torvane::ui
