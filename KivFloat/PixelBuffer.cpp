/*
 * Holds one copy of an image's pixels and answers colour queries from it by direct indexing. Both
 * factories end in fromImage, which has the editor's buffer make the copy; the object then shares
 * that buffer and caches its data pointer and size.
 */
#include "KivFloat/PixelBuffer.h"

#include "KivEditor/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The storage member is declared first and so is initialised first; the other three read from it,
// since the parameter has been moved from. The raw pointer stays valid because the shared storage
// is kept beside it.
PixelBuffer::PixelBuffer(std::shared_ptr<const KivEditor::PixelBuffer> copy)
    : storage(std::move(copy))
    , bytes(storage->data())
    , w(storage->width())
    , h(storage->height())
{ }

std::optional<PixelBuffer> PixelBuffer::fromImage(const QImage& image)
{
    // Transparency means nothing on a screen: an opaque copy keeps the colour bytes as they are.
    std::shared_ptr<const KivEditor::PixelBuffer> copy = KivEditor::PixelBuffer::create(
        image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGBX8888) : image);
    if (!copy)
        return std::nullopt;
    return PixelBuffer(std::move(copy));
}

std::optional<PixelBuffer> PixelBuffer::fromBytes(int width, int height, const QByteArray& data)
{
    // The product is widened before multiplying, so large sides do not overflow int.
    if (width <= 0 || height <= 0 || data.size() != qsizetype(width) * height * 4)
        return std::nullopt;
    QImage image(width, height, QImage::Format_RGBX8888);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), data.constData() + qsizetype(y) * width * 4, size_t(width) * 4);
    return fromImage(image);
}

int PixelBuffer::delta(const uchar* a, const uchar* b)
{
    // For (10, 20, 30) and (13, 15, 30) the differences are 3, 5 and 0, so the result is 5.
    return std::max({ std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2]) });
}

RGBColor PixelBuffer::color(int x, int y) const
{
    const uchar* p = at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
    return RGBColor::fromBytes(p[0], p[1], p[2]);
}

QList<RGBColor> PixelBuffer::samples(int x, int y, int radius) const
{
    QList<RGBColor> result;
    for (int py = y - radius; py <= y + radius; ++py) {
        for (int px = x - radius; px <= x + radius; ++px) {
            // Outside positions are skipped, not clamped: radius 1 at the corner (0, 0) gives 4
            // colours, not 9.
            if (contains(px, py)) {
                const uchar* p = at(px, py);
                result << RGBColor::fromBytes(p[0], p[1], p[2]);
            }
        }
    }
    return result;
}

std::optional<RGBColor> PixelBuffer::average(const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    // Clipping is done in double, so a huge rectangle is cut to size before the conversion to int.
    const double minX = std::max(std::floor(r.left()), 0.0);
    const double minY = std::max(std::floor(r.top()), 0.0);
    const double maxX = std::min(std::ceil(r.right()), double(w));
    const double maxY = std::min(std::ceil(r.bottom()), double(h));
    // The negated tests also reject NaN, which compares false.
    if (!(maxX - minX >= 1) || !(maxY - minY >= 1))
        return std::nullopt;
    const int x0 = int(minX), y0 = int(minY), x1 = int(maxX), y1 = int(maxY);
    const double area = double(x1 - x0) * double(y1 - y0);
    // For 3840 × 2160, √(8,294,400 / 400,000) ≈ 4.55 gives step 5, a grid of 768 × 432 pixels.
    const int step = std::max(1, int(std::ceil(std::sqrt(area / 400000.0))));
    quint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = y0; y < y1; y += step) {
        for (int x = x0; x < x1; x += step) {
            const uchar* p = at(x, y);
            red += p[0];
            green += p[1];
            blue += p[2];
            ++count;
        }
    }
    return RGBColor(double(red) / double(count) / 255.0, double(green) / double(count) / 255.0,
        double(blue) / double(count) / 255.0);
}
