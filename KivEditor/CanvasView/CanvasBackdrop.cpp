#include "KivEditor/CanvasView/CanvasBackdrop.h"

#include <QImage>
#include <QLinearGradient>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <functional>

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

// One period of a repeating pattern at the device's pixel density. The last few are kept: a drag
// repaints small parts of the backdrop at every step, with the same tile each time.
QImage patternTile(
    double period, double dpr, QRgb ground, QRgb ink, const std::function<void(QPainter&)>& draw)
{
    struct Kept {
        double period = 0;
        double dpr = 0;
        QRgb ground = 0;
        QRgb ink = 0;
        QImage tile;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local size_t next = 0;
    for (const Kept& k : kept) {
        if (!k.tile.isNull() && k.period == period && k.dpr == dpr && k.ground == ground && k.ink == ink)
            return k.tile;
    }
    const int side = std::max(1, int(std::lround(period * dpr)));
    // An opaque tile is copied where a see-through one would be blended.
    const bool opaque = qAlpha(ground) == 255 && qAlpha(ink) == 255;
    QImage tile(side, side, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(dpr);
    tile.fill(Qt::transparent);
    {
        QPainter p(&tile);
        draw(p);
    }
    kept[next] = Kept { period, dpr, ground, ink, tile };
    next = (next + 1) % kept.size();
    return tile;
}

void fillTiled(QPainter& painter, const QRectF& area, const QImage& tile, QPointF origin)
{
    painter.save();
    painter.setBrushOrigin(origin);
    painter.fillRect(area, QBrush(tile));
    painter.restore();
}

} // namespace

void drawPattern(QPainter& painter, const QRectF& d, bool dark, const QColor& backdrop, const QColor& pattern)
{
    // The grid is anchored at the view's origin; one period drawn once and repeated by the brush
    // costs a fill, where a fill per square cost tens of thousands of them on a 4K window.
    const double period = dark ? 20 : 24;
    const QImage tile = patternTile(
        period, painter.device()->devicePixelRatioF(), backdrop.rgba(), pattern.rgba(), [&](QPainter& p) {
            p.fillRect(QRectF(0, 0, period, period), backdrop);
            if (dark) {
                p.fillRect(QRectF(9.5, 9.5, 1, 1), pattern);
                return;
            }
            p.fillRect(QRectF(0, 0, 12, 12), pattern);
            p.fillRect(QRectF(12, 12, 12, 12), pattern);
        });
    fillTiled(painter, d, tile, QPointF(0, 0));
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
    const QColor light = QColor::fromRgbF(0.92f, 0.92f, 0.92f);
    const QColor dark = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    const QImage tile
        = patternTile(16, painter.device()->devicePixelRatioF(), light.rgba(), dark.rgba(), [&](QPainter& p) {
              p.fillRect(QRectF(0, 0, 16, 16), light);
              p.fillRect(QRectF(0, 0, 8, 8), dark);
              p.fillRect(QRectF(8, 8, 8, 8), dark);
          });
    // The squares follow the image's corner, so panning moves them with the image.
    fillTiled(painter, c, tile, image.topLeft());
}

} // namespace CanvasBackdrop
