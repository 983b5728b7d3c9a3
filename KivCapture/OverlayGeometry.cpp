/*
 * Computes, purely from the arguments, where the overlay's selection, loupe, guides and labels lie
 * and which parts of a view to repaint for them. No state is kept, so calls may come in any order.
 * The repaint areas, apart from flashArea, are generous rectangles cut down by clip, which rests
 * on intersect and yields an empty rectangle when nothing lies inside the view. Hit testing in
 * handleAt and repainting in selectionChangeAreas both take their positions from handles, so the
 * two agree.
 */
#include "KivCapture/OverlayGeometry.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

namespace OverlayGeometry {

double pixelRound(double value, double scale)
{
    return std::round(value * scale) / scale;
}

QPointF pixelRound(const QPointF& point, double scale)
{
    return QPointF(pixelRound(point.x(), scale), pixelRound(point.y(), scale));
}

QRectF pixelRound(const QRectF& rect, double scale)
{
    const double left = pixelRound(rect.left(), scale);
    const double top = pixelRound(rect.top(), scale);
    const double right = pixelRound(rect.left() + rect.width(), scale);
    const double bottom = pixelRound(rect.top() + rect.height(), scale);
    return QRectF(left, top, right - left, bottom - top);
}

// A point on the edge shared by two adjoining screens belongs to just one of them, and a rectangle
// of zero width contains nothing.
bool contains(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top()
        && point.y() < rect.top() + rect.height();
}

std::optional<QRectF> intersect(const QRectF& a, const QRectF& b)
{
    const QRectF na = a.normalized(), nb = b.normalized();
    const double left = std::max(na.left(), nb.left());
    const double top = std::max(na.top(), nb.top());
    const double right = std::min(na.left() + na.width(), nb.left() + nb.width());
    const double bottom = std::min(na.top() + na.height(), nb.top() + nb.height());
    // Strict comparison lets touching rectangles meet: spans 0 to 10 and 10 to 20 give a width of
    // 0 at 10, not nullopt.
    if (left > right || top > bottom)
        return std::nullopt;
    return QRectF(left, top, right - left, bottom - top);
}

QRectF clip(const QRectF& rect, const QSizeF& bounds)
{
    return intersect(rect, QRectF(QPointF(0, 0), bounds)).value_or(QRectF());
}

QRectF span(const QPointF& a, const QPointF& b)
{
    return QRectF(
        std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

std::array<QPointF, 8> handles(const QRectF& r)
{
    const double minX = r.left(), maxX = r.left() + r.width(), midX = (minX + maxX) / 2;
    const double minY = r.top(), maxY = r.top() + r.height(), midY = (minY + maxY) / 2;
    return { QPointF(minX, minY), QPointF(midX, minY), QPointF(maxX, minY), QPointF(maxX, midY),
        QPointF(maxX, maxY), QPointF(midX, maxY), QPointF(minX, maxY), QPointF(minX, midY) };
}

std::optional<int> handleAt(const QPointF& point, const QRectF& rect)
{
    const auto points = handles(rect);
    // On small selections the order decides: at the centre of a 10 by 10 one, the top-left corner
    // is about 7.1 away, so 0 is returned.
    for (int i = 0; i < 8; ++i) {
        if (std::hypot(point.x() - points[i].x(), point.y() - points[i].y()) <= 8)
            return i;
    }
    return std::nullopt;
}

double loupeSide(bool zoomed)
{
    return zoomed ? 320 : 168;
}

QRectF loupeRect(bool zoomed, const QPointF& p, const QSizeF& bounds)
{
    const double side = loupeSide(zoomed);
    double x = p.x() + 22;
    // With side 168 on a view 1000 wide, a pointer at 900 would put the right edge at 1090, past
    // 996, so the loupe flips left to 710.
    if (x + side > bounds.width() - 4)
        x = p.x() - 22 - side;
    double y = std::max(p.y() - 32, 4.0);
    y = std::min(bounds.height() - side - 4, y);
    x = std::max(x, 4.0);
    return QRectF(x, y, side, side);
}

QRectF loupeArea(bool zoomed, const QPointF& p, const QSizeF& bounds)
{
    return clip(loupeRect(zoomed, p, bounds).adjusted(-48, -48, 48, 48), bounds);
}

QRectF selectionArea(const QRectF& r, const QSizeF& bounds)
{
    return clip(QRectF(r.left() - 48, r.top() - 72, r.width() + 520, r.height() + 144), bounds);
}

QList<QRectF> selectionChangeAreas(const QRectF& before, const QRectF& after, const QSizeF& bounds)
{
    QRegion region;
    // Empty pieces are dropped; the rest grow outward to whole points, so fractional edges are
    // still covered.
    const auto add = [&](const QRectF& r) {
        const QRectF inside = clip(r, bounds);
        if (!inside.isEmpty())
            region += inside.toAlignedRect();
    };
    // Points dimmed before and clear now, or the other way round.
    region
        += QRegion(clip(before, bounds).toAlignedRect()).xored(QRegion(clip(after, bounds).toAlignedRect()));
    // Decorations are added at both places: the old ones must be erased and the new ones drawn.
    for (const QRectF& r : { before, after }) {
        // The border and its inner line, or a thin selection's border drawn outside it.
        const double edge = 4;
        add(QRectF(r.left() - edge, r.top() - edge, r.width() + 2 * edge, 2 * edge));
        add(QRectF(r.left() - edge, r.bottom() - edge, r.width() + 2 * edge, 2 * edge));
        add(QRectF(r.left() - edge, r.top() - edge, 2 * edge, r.height() + 2 * edge));
        add(QRectF(r.right() - edge, r.top() - edge, 2 * edge, r.height() + 2 * edge));
        for (int third = 1; third <= 2; ++third) {
            add(QRectF(r.left() + third * r.width() / 3 - 2, r.top() - 1, 5, r.height() + 2));
            add(QRectF(r.left() - 1, r.top() + third * r.height() / 3 - 2, r.width() + 2, 5));
        }
        for (const QPointF& p : handles(r))
            add(QRectF(p.x() - 9, p.y() - 9, 18, 18));
        // The size readout or the text chips above the corner (inside it near the screen's top),
        // pulled left near the right edge; a table label above the bottom-left corner.
        const double labelLeft = std::min(r.left(), bounds.width() - 520) - 8;
        // On a view 1920 wide with the selection at 1600, labelLeft is 1392, so the strip covers
        // the pulled-back label too.
        add(QRectF(labelLeft, r.top() - 48, r.left() + 520 - labelLeft, 96));
        add(QRectF(r.left() - 8, r.bottom() - 40, 320, 48));
    }
    QList<QRectF> areas;
    // A region's rectangles do not overlap, so pieces added twice are listed once.
    for (const QRect& r : region)
        areas.append(QRectF(r));
    return areas;
}

QList<QRectF> crosshairAreas(const QPointF& p, const QSizeF& bounds)
{
    // Flooring first gives whole-point bands: 100.6 covers 98 to 103.
    return { clip(QRectF(0, std::floor(p.y()) - 2, bounds.width(), 5), bounds),
        clip(QRectF(std::floor(p.x()) - 2, 0, 5, bounds.height()), bounds) };
}

QRectF snapLabelArea(const QPointF& at, const QSizeF& bounds)
{
    return clip(QRectF(at.x() - 16, at.y() - 28, 220, 56), bounds);
}

// No view size is taken here, so the result may reach past the view's edge.
QRectF flashArea(const QPointF& at)
{
    return QRectF(at.x() - 16, at.y() - 60, 320, 80);
}

} // namespace OverlayGeometry
