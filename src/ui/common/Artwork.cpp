/*
 * Draws the program's icon and splash picture with QPainter. Both use paintIcon(), which works on
 * a 64-unit grid and scales it to the box it is given. programIcon() calls it once for each icon
 * size, and splashPicture() places one copy to the left of its text.
 */
#include "ui/common/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace torvane::ui {

namespace {

// The icon on a 64 by 64 grid: a blue tile with a white vane arrow rising to the upper right
// over a pale horizon.
void paintIcon(QPainter& painter, const QRectF& box) {
    painter.save();
    // The move comes before the scaling, so the box's corner is taken in the caller's units. A
    // 128-pixel box then scales by 2, and the tile from 2 to 62 covers pixels 4 to 124.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 64.0, box.height() / 64.0);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2b, 0x6c, 0xc4));
    tile.setColorAt(1, QColor(0x16, 0x3d, 0x78));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    painter.setBrush(QColor(0xa8, 0xd0, 0xf5));
    painter.drawRect(QRectF(10, 46, 44, 4));

    QPainterPath arrow;
    arrow.moveTo(14, 42);
    arrow.lineTo(38, 18);
    arrow.lineTo(31, 18);
    arrow.lineTo(31, 12);
    arrow.lineTo(50, 12);
    arrow.lineTo(50, 31);
    arrow.lineTo(44, 31);
    arrow.lineTo(44, 24);
    arrow.lineTo(20, 48);
    arrow.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    painter.restore();
}

} // namespace

QIcon programIcon() {
    QIcon icon;
    // Each size is painted from the outlines rather than shrunk from one picture, which keeps the
    // small icons sharp.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, and the rounded tile leaves its corners
        // unpainted, so they must be cleared first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintIcon(painter, QRectF(0, 0, size, size));
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap splashPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0x10, 0x2c, 0x58));
    band.setColorAt(1, QColor(0x2b, 0x6c, 0xc4));
    painter.fillRect(pixmap.rect(), band);
    painter.setPen(QColor(0xa8, 0xd0, 0xf5));
    // An outline one pixel wide falls just beyond the rectangle's right and bottom edges; taking 1
    // off both keeps it inside the picture.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));

    // The icon has a margin of 12 above and below. A height of 100 gives an icon of 76 and text
    // starting at 24 + 76 = 100. The text rows are fixed and end at y = 78, so a lower picture
    // would cut them off.
    const int iconSize = size.height() - 24;
    paintIcon(painter, QRectF(12, 12, iconSize, iconSize));

    const int textLeft = 24 + iconSize;
    QFont title = painter.font();
    title.setPixelSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(textLeft, 10, size.width() - textLeft - 8, 36),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Torvane"));
    QFont line = painter.font();
    line.setPixelSize(12);
    line.setBold(false);
    painter.setFont(line);
    painter.setPen(QColor(0xd8, 0xe8, 0xfa));
    painter.drawText(QRect(textLeft, 46, size.width() - textLeft - 8, 16),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Web site promotion"));
    painter.drawText(QRect(textLeft, 62, size.width() - textLeft - 8, 16),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version 2.04  -  Loading..."));
    return pixmap;
}

} // namespace torvane::ui
