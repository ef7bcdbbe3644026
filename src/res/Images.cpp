#include "res/Images.h"

#include <QColor>

QIcon LoadAppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/res/tarnwick-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap LoadBanner() {
    return QPixmap(QStringLiteral(":/res/banner.png"));
}

QColor BannerFillColor() {
    const QImage banner = LoadBanner().toImage();
    if (banner.isNull())
        return QColor(0x1f, 0x5f, 0x80);
    return banner.pixelColor(banner.width() - 1, banner.height() / 2);
}
