#include "res/Images.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace {

QImage FromSource(const char* file) {
    return QImage(QStringLiteral(TARNWICK_SOURCE_DIR "/src/res/") + QString::fromLatin1(file))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The artwork is compiled in at build time; what the window shows must be the PNG files, pixel for pixel
// (compared premultiplied, as a pixmap holds them).
TEST(Artwork, CompiledInPicturesAreThePngFiles) {
    const QImage banner = FromSource("banner.png");
    ASSERT_FALSE(banner.isNull());
    EXPECT_EQ(LoadBanner().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), banner);
    EXPECT_EQ(BannerFillColor(), banner.pixelColor(banner.width() - 1, banner.height() / 2));

    const QIcon icon = LoadAppIcon();
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const QImage png = FromSource(qPrintable(QStringLiteral("tarnwick-%1.png").arg(size)));
        ASSERT_EQ(png.size(), QSize(size, size));
        EXPECT_EQ(icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), png);
    }
}

} // namespace
