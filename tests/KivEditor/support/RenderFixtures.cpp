/*
 * Builds annotations and synthetic images for renderer tests and compares the renders that come
 * out. The images are drawn from sizes and loop counters alone, with no randomness, so a test can
 * ask for the same picture twice. Of the two comparisons, one counts pixels beyond a tolerance and
 * the other demands exact equality and reports where it breaks.
 */
#include "RenderFixtures.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace RenderFixtures {

Annotation annotation(AnnotationKind kind, const QRectF& rect, const QList<QPointF>& points)
{
    Annotation a(kind);
    a.rect = rect;
    a.points = points;
    a.seed = 42;
    return a;
}

RGBA rgb(int red, int green, int blue, double alpha)
{
    return RGBA(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage screen(int width, int height)
{
    QImage image = filled(width, height, QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    // Lengths scale with the height: at 140 a unit is one pixel, at 280 it is two. The width only
    // decides how far the rows run and where the right-hand button sits.
    const double unit = height / 140.0;
    painter.fillRect(QRectF(0, 0, width, 14 * unit), QColor(0x2B, 0x3A, 0x67));
    painter.fillRect(QRectF(0, 14 * unit, 40 * unit, height), QColor(0xE3, 0xE6, 0xEC));
    painter.setPen(QPen(QColor(0x1C, 0x22, 0x38), 1.2 * unit));
    for (double y = 24 * unit; y < height - 10 * unit; y += 9 * unit) {
        for (double x = 48 * unit; x < width - 14 * unit; x += 5 * unit) {
            // Every third position gets a short stroke: at unit 1, x = 48 and y = 24 sum to 72, so
            // 3 units high; x = 53 gives 77, so 5.
            const int h = int(x / unit + y / unit) % 3 == 0 ? 3 : 5;
            // At unit 1, x = 68 leaves 31 and is drawn, x = 73 leaves 36 and is skipped.
            if (int(x / unit) % 37 > 31)
                continue; // word gaps
            painter.drawLine(QPointF(x, y), QPointF(x + unit, y - h * unit));
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3D, 0x7B, 0xFF));
    painter.drawRoundedRect(
        QRectF(width - 60 * unit, height - 26 * unit, 48 * unit, 14 * unit), 4 * unit, 4 * unit);
    painter.setBrush(QColor(0xFF, 0x6B, 0x3D));
    painter.drawRoundedRect(QRectF(6 * unit, 24 * unit, 28 * unit, 10 * unit), 3 * unit, 3 * unit);
    return image;
}

QImage fineCheckerboard(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    QPainter painter(&image);
    painter.setPen(QPen(QColor(220, 20, 20), 1));
    for (int y = 6; y < height; y += 8) {
        // The slant cycles through 2, 0 and 1 pixels for x = 2, 6 and 10; the bound on x + 3 keeps
        // each stroke inside the image.
        for (int x = 2; x + 3 < width; x += 4)
            painter.drawLine(x, y, x + (x % 3), y - 4);
    }
    return image;
}

int differingPixels(const QImage& a, const QImage& b, int tolerance)
{
    // Images of different sizes count as wholly different: 10 × 10 against 10 × 12 gives 120.
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int i = 0; i < x.width(); ++i) {
            // The largest channel difference decides, so a pixel counts once however many channels
            // are off, and one off by exactly the tolerance does not count.
            const int d = std::max({ std::abs(qRed(p[i]) - qRed(q[i])), std::abs(qGreen(p[i]) - qGreen(q[i])),
                std::abs(qBlue(p[i]) - qBlue(q[i])), std::abs(qAlpha(p[i]) - qAlpha(q[i])) });
            if (d > tolerance)
                ++count;
        }
    }
    return count;
}

std::string firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "size or format";
    for (int y = 0; y < a.height(); ++y) {
        // Pixels are read as QRgb without conversion, so both images must have a 32-bit format.
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (left[x] != right[x])
                return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return {};
}

} // namespace RenderFixtures
