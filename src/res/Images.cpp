/*
 * Exposes the compiled-in pictures to Qt: ToImage lays a QImage over each embedded pixel array,
 * and the icon, the banner and the banner colour are all built from those views.
 */
#include "res/Images.h"

#include "res/EmbeddedImage.h"

#include <QColor>
#include <QImage>

namespace {

// Wraps the compiled-in pixels without copying them.
QImage ToImage(const EmbeddedImage& image) {
    return QImage(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                  image.width * static_cast<int>(sizeof(std::uint32_t)),
                  image.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
}

} // namespace

QIcon LoadAppIcon() {
    QIcon icon;
    for (const EmbeddedImage* image : {&kIcon16Image, &kIcon32Image, &kIcon48Image})
        icon.addPixmap(QPixmap::fromImage(ToImage(*image)));
    return icon;
}

QPixmap LoadBanner() {
    return QPixmap::fromImage(ToImage(kBannerImage));
}

QColor BannerFillColor() {
    const QImage banner = ToImage(kBannerImage);
    // The rightmost pixel of the middle row, e.g. (611, 39) for a 612 x 78 banner.
    return banner.pixelColor(banner.width() - 1, banner.height() / 2);
}
