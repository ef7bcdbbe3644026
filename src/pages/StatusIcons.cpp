/*
 * Each status icon is drawn rather than loaded: DiscColor maps the state to green, red or (for
 * Stopped and any other value) grey, Disc paints that disc, and LoadStatusIcon adds one pixmap at
 * each of 16, 32 and 48 pixels.
 */
#include "pages/StatusIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QColor DiscColor(StatusIcon icon) {
    switch (icon) {
    case StatusIcon::Running:
        return QColor(0x2e, 0x9d, 0x3a);
    case StatusIcon::Error:
        return QColor(0xd0, 0x30, 0x2a);
    case StatusIcon::Stopped:
        break;
    }
    return QColor(0x8a, 0x8a, 0x8a);
}

QPixmap Disc(int size, const QColor& color) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.darker(140), size / 16.0));
    painter.setBrush(color);
    // At 16 pixels: margin 3.2, disc 9.6 wide, outline 1 pixel.
    const qreal margin = size * 0.2;
    painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    return pixmap;
}

} // namespace

QIcon LoadStatusIcon(StatusIcon icon) {
    QIcon result;
    for (int size : {16, 32, 48})
        result.addPixmap(Disc(size, DiscColor(icon)));
    return result;
}
