#include "KivEditor/CanvasView/CanvasBackdrop.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace CanvasBackdrop {

namespace {

// The share of a blurred edge's darkness left at `t` deviations outside the edge.
double edgeFalloff(double t)
{
    return 0.5 * std::erfc(t / std::sqrt(2.0));
}

template <typename Gradient>
void setFalloff(Gradient& gradient, const QColor& color, double reach, double sigma)
{
    constexpr int stops = 10;
    for (int i = 0; i <= stops; ++i) {
        const double at = double(i) / stops;
        QColor c = color;
        // `at` runs from σ inside the edge (0) outwards; the edge itself shows half the darkness.
        c.setAlphaF(float(color.alphaF() * edgeFalloff(at * reach / sigma - 1)));
        gradient.setColorAt(at, c);
    }
}

} // namespace

void drawPattern(QPainter& painter, const QRectF& d, bool dark, const QColor& backdrop, const QColor& pattern)
{
    painter.fillRect(d, backdrop);
    if (dark) {
        for (double y = std::floor(d.top() / 20) * 20 + 10; y < d.bottom(); y += 20) {
            for (double x = std::floor(d.left() / 20) * 20 + 10; x < d.right(); x += 20)
                painter.fillRect(QRectF(x - 0.5, y - 0.5, 1, 1), pattern);
        }
        return;
    }
    for (double y = std::floor(d.top() / 12) * 12; y < d.bottom(); y += 12) {
        for (double x = std::floor(d.left() / 12) * 12; x < d.right(); x += 12) {
            if ((qint64(x / 12) + qint64(y / 12)) % 2 == 0)
                painter.fillRect(QRectF(x, y, 12, 12), pattern);
        }
    }
}

void drawImageShadow(QPainter& painter, const QRectF& image, double offsetY, double blur,
    const QColor& shadow, const QColor& fill)
{
    QColor tint = shadow;
    tint.setAlphaF(float(shadow.alphaF() * fill.alphaF()));
    const double sigma = std::max(blur / 2, 0.5);
    const double reach = 3 * sigma;
    const QRectF s = image.translated(0, offsetY);
    painter.save();
    painter.setPen(Qt::NoPen);
    // The inside is hidden under the image; the band around it fades as a blurred edge does.
    const QRectF inner = s.adjusted(sigma, sigma, -sigma, -sigma);
    if (inner.isValid())
        painter.fillRect(inner, tint);
    const double left = s.left(), right = s.right(), top = s.top(), bottom = s.bottom();
    const auto band = [&](const QRectF& area, QPointF from, QPointF to) {
        QLinearGradient g(from, to);
        setFalloff(g, tint, reach + sigma, sigma);
        painter.fillRect(area, g);
    };
    // Each band runs from σ inside the edge (where the falloff is 84 %) to 3σ outside it.
    band(QRectF(QPointF(left + sigma, top - reach), QPointF(right - sigma, top + sigma)),
        QPointF(0, top + sigma), QPointF(0, top - reach));
    band(QRectF(QPointF(left + sigma, bottom - sigma), QPointF(right - sigma, bottom + reach)),
        QPointF(0, bottom - sigma), QPointF(0, bottom + reach));
    band(QRectF(QPointF(left - reach, top + sigma), QPointF(left + sigma, bottom - sigma)),
        QPointF(left + sigma, 0), QPointF(left - reach, 0));
    band(QRectF(QPointF(right - sigma, top + sigma), QPointF(right + reach, bottom - sigma)),
        QPointF(right - sigma, 0), QPointF(right + reach, 0));
    const auto corner = [&](QPointF centre, const QRectF& area) {
        QRadialGradient g(centre, reach + sigma);
        setFalloff(g, tint, reach + sigma, sigma);
        painter.fillRect(area, g);
    };
    corner(QPointF(left + sigma, top + sigma),
        QRectF(QPointF(left - reach, top - reach), QPointF(left + sigma, top + sigma)));
    corner(QPointF(right - sigma, top + sigma),
        QRectF(QPointF(right - sigma, top - reach), QPointF(right + reach, top + sigma)));
    corner(QPointF(left + sigma, bottom - sigma),
        QRectF(QPointF(left - reach, bottom - sigma), QPointF(left + sigma, bottom + reach)));
    corner(QPointF(right - sigma, bottom - sigma),
        QRectF(QPointF(right - sigma, bottom - sigma), QPointF(right + reach, bottom + reach)));
    painter.restore();
    painter.fillRect(image, fill);
}

void drawTransparencyChecker(QPainter& painter, const QRectF& image, const QRectF& dirty)
{
    const QRectF c = image.intersected(dirty);
    if (c.isNull() || c.width() <= 0)
        return;
    painter.save();
    painter.setClipRect(c);
    painter.fillRect(c, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    const QColor dark = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    const double rowStart = image.top() + 8 * std::floor((c.top() - image.top()) / 8);
    const double columnStart = image.left() + 8 * std::floor((c.left() - image.left()) / 8);
    for (double y = rowStart; y < c.bottom(); y += 8) {
        const qint64 row = qint64(std::llround((y - image.top()) / 8));
        for (double x = columnStart; x < c.right(); x += 8) {
            const qint64 column = qint64(std::llround((x - image.left()) / 8));
            if ((row + column) % 2 == 0)
                painter.fillRect(QRectF(x, y, 8, 8), dark);
        }
    }
    painter.restore();
}

} // namespace CanvasBackdrop
