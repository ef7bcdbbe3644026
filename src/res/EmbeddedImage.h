#pragma once

#include <cstdint>

// One picture compiled into the program: pixels as 0xAARRGGBB values, row by row, no padding.
// Opaque pictures have their alpha at 0xFF throughout.
struct EmbeddedImage {
    int width;
    int height;
    bool opaque;
    const std::uint32_t* pixels;
};

// Generated at build time from banner.png and tarnwick-16/32/48.png.
extern const EmbeddedImage kBannerImage;
extern const EmbeddedImage kIcon16Image;
extern const EmbeddedImage kIcon32Image;
extern const EmbeddedImage kIcon48Image;
