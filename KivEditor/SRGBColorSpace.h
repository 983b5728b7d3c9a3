#pragma once

#include <QColorSpace>
#include <QImage>

// The standard sRGB colour space, made once and then only read (from any thread).
const QColorSpace& sRGBColorSpace();

// The colour space the editor's bitmaps made from `image` carry: the image's own when it has one
// (every colour space Qt knows is an RGB one), else sRGB, which is what an untagged X11 grab is.
QColorSpace bitmapColorSpace(const QImage& image);
