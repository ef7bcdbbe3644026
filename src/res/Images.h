#pragma once

#include <QIcon>
#include <QPixmap>

// The compiled-in artwork.
QIcon LoadAppIcon();      // icon 134: 16, 32 and 48 px
QPixmap LoadBanner();     // bitmap 129: 612 x 78 px
QColor BannerFillColor(); // the banner's right-hand colour, to extend it across a wider window
