#pragma once

#include "KivKit/Shot/Shot.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

// Small image helpers shared by the extra tools. Each is a function of its arguments and may run on
// any thread.
namespace PlusImaging {

// A new shot (fresh id) of `image` with the source's scale, date, context, source rectangle and
// alpha flag; no file and no preferred name.
ShotPtr shotWithImage(const Shot& source, QImage image);

// "#RRGGBB" of the colour in sRGB, each component × 255 cut toward zero (0.999 gives FE); "#000000"
// for a colour that is not valid.
QString cssHexColor(const QColor& color);

// The mean Rec. 709 luma (0 black … 1 white) of a region of the image in pixels: the region is
// rounded outward and cut to the image, box-averaged down to 8 × 8 on premultiplied bytes (so
// transparent pixels count as dark), and the 64 lumas averaged. 1 when the region is empty.
double meanLuminance(const QImage& image, const QRectF& rect);

} // namespace PlusImaging
