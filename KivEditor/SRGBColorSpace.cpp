#include "SRGBColorSpace.h"

const QColorSpace& sRGBColorSpace()
{
    // A function-local static: made once, thread-safely, on first use.
    static const QColorSpace space(QColorSpace::SRgb);
    return space;
}

QColorSpace bitmapColorSpace(const QImage& image)
{
    const QColorSpace own = image.colorSpace();
    return own.isValid() ? own : sRGBColorSpace();
}
