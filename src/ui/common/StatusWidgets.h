#pragma once

#include <QColor>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace torvane::ui {

// A label whose text can blink: shown and hidden in turn every 300 ms while blinking is on.
class BlinkLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 300;

    explicit BlinkLabel(QWidget* parent = nullptr);

    void setBlinking(bool on);
    bool blinking() const { return timer_.isActive(); }
    // False during the dark half of a blink.
    bool textShown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    bool shown_ = true;
};

// A one-line label whose text, when wider than the label, is drawn cut short with an ellipsis
// where the label ends; text() stays whole (the tooltip can show it).
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A three-digit seven-segment number, 0 to 999; leading zeros are blank, so 0 shows nothing.
class LedCounter : public QWidget {
    Q_OBJECT
public:
    explicit LedCounter(QWidget* parent = nullptr);

    void setValue(int value);
    int value() const { return value_; }
    // The three digits as shown, a blank for each dark digit ("  7", " 42", "   ").
    QString shownText() const;

    QSize sizeHint() const override { return {42, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_ = 0;
};

// A horizontal gauge: a bar filled in proportion to value / maximum, with the percentage on it.
class Gauge : public QWidget {
    Q_OBJECT
public:
    explicit Gauge(QWidget* parent = nullptr);

    void setMaximum(int maximum);
    void setValue(int value);
    int maximum() const { return maximum_; }
    int value() const { return value_; }

    QSize sizeHint() const override { return {120, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_ = 0;
    int value_ = 0;
};

// The run's status lamp: off in its dark colour, or lit in one colour.
class StatusLamp : public QWidget {
    Q_OBJECT
public:
    static const QColor kGreen;
    static const QColor kRed;
    static const QColor kOrange;
    static const QColor kDark;

    explicit StatusLamp(QWidget* parent = nullptr);

    // The colour the lamp shows when lit; an unlit lamp stays dark.
    void setLitColour(const QColor& colour);
    void setLit(bool lit);
    bool isLit() const { return lit_; }
    QColor litColour() const { return litColour_; }
    // What the lamp shows now.
    QColor shownColour() const { return lit_ ? litColour_ : kDark; }

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor litColour_ = kGreen;
    bool lit_ = false;
};

} // namespace torvane::ui
