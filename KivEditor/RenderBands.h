#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <functional>

// A full-resolution render cut into horizontal bands of rows painted side by side on the global
// thread pool. Each band's painter draws straight into the band's rows of the one bitmap, with
// the whole image's pixels as its user space, so everything outside the band is clipped away by
// the band's own bounds; what a band paints never depends on another band. Bands lie at the same
// rows of an image whatever the machine: Qt rasterises a few shapes a shade differently on a
// device that starts at another row, so a cut that followed the number of cores would make an
// export differ from one machine to the next. Threads take the bands in turn as they come free.
class RenderBands {
public:
    // How many bands an image of `size` is cut into: one for a small image, where threads cost
    // more than they save; otherwise about one per `rows` rows, by the image's height alone.
    static int count(const QSize& size);

    // The rows of band `index` of `count` over `height` rows.
    static QRect band(const QSize& size, int count, int index);

    // Calls `paint` once per band with a painter whose user space is the image's pixels (y down),
    // with antialiasing and smooth image scaling on, and the band's rectangle in image pixels.
    // False when a painter could not be opened on the bitmap.
    [[nodiscard]] static bool paint(
        QImage& canvas, int count, const std::function<void(QPainter&, const QRect&)>& paint);

    // A band's height: a 4K shot is cut into six bands, one for each core of an eight-core
    // machine that the GUI thread leaves free, and few enough that on two cores the shapes that
    // cross several bands, stroked again in each, cost no more than before.
    static constexpr int rows = 360;
    static constexpr qint64 minimumPixels = 1 << 20;
};
