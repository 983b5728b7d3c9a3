#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <functional>

// A full-resolution render cut into horizontal bands of rows painted side by side on the global
// thread pool. Each band's painter draws straight into the band's rows of the one bitmap, with
// the whole image's pixels as its user space, so everything outside the band is clipped away by
// the band's own bounds; what a band paints never depends on another band.
class RenderBands {
public:
    // How many bands an image of `size` is cut into: one for a small image, where threads cost
    // more than they save; otherwise a few per thread, so that a band crowded with annotations
    // does not hold up the others, and no band thinner than `minimumRows`.
    static int count(const QSize& size);

    // The rows of band `index` of `count` over `height` rows.
    static QRect band(const QSize& size, int count, int index);

    // Calls `paint` once per band with a painter whose user space is the image's pixels (y down),
    // with antialiasing and smooth image scaling on, and the band's rectangle in image pixels.
    // False when a painter could not be opened on the bitmap.
    [[nodiscard]] static bool paint(
        QImage& canvas, int count, const std::function<void(QPainter&, const QRect&)>& paint);

    static constexpr int minimumRows = 96;
    static constexpr qint64 minimumPixels = 1 << 20;
};
