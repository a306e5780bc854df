/*
 * Small painted widgets that show the state of a run: labels, a digit counter, a gauge and a lamp.
 * Setters store the state and ask for a repaint with update(), and paintEvent draws from the
 * stored state alone. Values are brought into range before they are drawn, so callers need not
 * check them first.
 */
#include "ui/common/StatusWidgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyle>

#include <algorithm>
#include <array>

namespace torvane::ui {

void ElidedLabel::paintEvent(QPaintEvent* event) {
    const QString whole = text();
    const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, contentsRect().width());
    if (shown == whole) {
        QLabel::paintEvent(event);
        return;
    }
    // Draws the label's frame but not its text, which would otherwise appear whole beneath the
    // shortened one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

// BlinkLabel

BlinkLabel::BlinkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText); // it shows what servers answer
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        shown_ = !shown_;
        update();
    });
}

void BlinkLabel::setBlinking(bool on) {
    // Starting a running timer again would restart its interval, so calls repeated faster than
    // that would keep the text from ever blinking.
    if (on == blinking())
        return;
    if (on) {
        timer_.start();
    } else {
        timer_.stop();
        // Blinking may be stopped in the dark half; without this the text would stay hidden.
        shown_ = true;
        update();
    }
}

void BlinkLabel::paintEvent(QPaintEvent* event) {
    if (shown_)
        QLabel::paintEvent(event);
}

// LedCounter

namespace {

// Segments a (top) to g (middle), clockwise from the top, as bits 0 to 6.
constexpr std::array<unsigned char, 10> kDigitSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                          0x6D, 0x7D, 0x07, 0x7F, 0x6F};

const QColor kSegmentOn(0, 255, 0);
const QColor kSegmentOff(0, 36, 0);

// Draws all seven segments, lit or dim; a negative digit leaves all of them dim. Digit 1 has the
// pattern 0x06, bits 1 and 2, so segments b and c light up. The digit must not exceed 9, the last
// entry of the table.
void paintDigit(QPainter& painter, const QRectF& cell, int digit) {
    const unsigned char lit = digit < 0 ? 0 : kDigitSegments[static_cast<size_t>(digit)];
    const qreal t = std::max<qreal>(1.5, cell.width() / 6); // segment thickness
    const qreal left = cell.left(), right = cell.right() - t;
    const qreal top = cell.top(), mid = cell.center().y() - t / 2, bottom = cell.bottom() - t;
    const qreal across = cell.width() - 2 * t;
    // The three horizontal bars take 3 * t of the height and the two rows of upright bars share
    // the rest. At the size hint of 42 by 22 a cell is 9 by 16, so t is 1.5, across is 6 and down
    // is 5.75.
    const qreal down = (cell.height() - 3 * t) / 2;
    const std::array<QRectF, 7> segments = {
        QRectF(left + t, top, across, t),    // a
        QRectF(right, top + t, t, down),     // b
        QRectF(right, mid + t, t, down),     // c
        QRectF(left + t, bottom, across, t), // d
        QRectF(left, mid + t, t, down),      // e
        QRectF(left, top + t, t, down),      // f
        QRectF(left + t, mid, across, t),    // g
    };
    for (size_t i = 0; i < segments.size(); ++i)
        painter.fillRect(segments[i], (lit >> i) & 1 ? kSegmentOn : kSegmentOff);
}

} // namespace

LedCounter::LedCounter(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LedCounter::setValue(int value) {
    // Clamped to what three digits can show: 1200 is kept as 999 and -5 as 0, and value() returns
    // the clamped number.
    value = std::clamp(value, 0, 999);
    if (value == value_)
        return;
    value_ = value;
    update();
}

QString LedCounter::shownText() const {
    // The text is three characters long for every value the setter lets in, which paintEvent
    // relies on when it indexes it.
    return value_ == 0 ? QStringLiteral("   ") : QString::number(value_).rightJustified(3, ' ');
}

void LedCounter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QString text = shownText();
    const qreal pad = 3;
    const qreal cellWidth = (width() - 2 * pad) / 3;
    for (int i = 0; i < 3; ++i) {
        const QRectF cell(pad + i * cellWidth + 1.5, pad, cellWidth - 3, height() - 2 * pad);
        const QChar c = text.at(i);
        paintDigit(painter, cell, c.isDigit() ? c.digitValue() : -1);
    }
}

// Gauge

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Gauge::setMaximum(int maximum) {
    maximum_ = std::max(0, maximum);
    update();
}

void Gauge::setValue(int value) {
    value_ = std::max(0, value);
    update();
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), QColor(255, 255, 255));
    // A maximum of 0 gives an empty bar instead of a division by zero, and a value above the
    // maximum gives a full one.
    const double share =
        maximum_ > 0 ? std::clamp(static_cast<double>(value_) / maximum_, 0.0, 1.0) : 0.0;
    // Starts one pixel inside the frame so that the bar doesn't cover its outline. A gauge 120
    // wide has 118 pixels to fill, and a share of 0.75 fills 88 of them.
    QRect filled = frame.adjusted(1, 1, 0, 0);
    filled.setWidth(static_cast<int>(filled.width() * share));
    painter.fillRect(filled, QColor(0, 0, 128));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(frame);
    // Cut down, not rounded: 299 of 300 reads 99%, so 100% appears only when the maximum is
    // reached.
    const QString percent = QString::number(static_cast<int>(share * 100)) + '%';
    // The figure reads in white over the filled part and in black over the empty part.
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, percent);
    // The same text is drawn again in the same place, clipped to the bar, so a digit that the
    // bar's edge crosses changes colour at that edge.
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, percent);
}

// StatusLamp

const QColor StatusLamp::kGreen(0, 255, 0);
const QColor StatusLamp::kRed(255, 0, 0);
const QColor StatusLamp::kOrange(255, 128, 64);
const QColor StatusLamp::kDark(0, 68, 0);

StatusLamp::StatusLamp(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusLamp::setLitColour(const QColor& colour) {
    litColour_ = colour;
    update();
}

void StatusLamp::setLit(bool lit) {
    lit_ = lit;
    update();
}

void StatusLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 pixels taken off leave room for the outline; a 20 by 20 lamp gets a bulb 18 across,
    // placed at (1, 1).
    const qreal side = std::min(width(), height()) - 2;
    const QRectF bulb((width() - side) / 2, (height() - side) / 2, side, side);
    const QColor colour = shownColour();
    // The gradient's centre lies up and to the left of the bulb's, which makes the highlight look
    // like light falling on a round surface; a lit lamp gets the brighter highlight.
    QRadialGradient light(bulb.center() - QPointF(side / 5, side / 5), side * 0.7);
    light.setColorAt(0, colour.lighter(lit_ ? 160 : 130));
    light.setColorAt(1, colour);
    painter.setBrush(light);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.drawEllipse(bulb);
}

} // namespace torvane::ui
