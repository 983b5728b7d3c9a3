/*
 * Aligns things by comparing plain coordinates in image pixels. snapMove reduces the dragged
 * annotations to one rectangle and the rest to lists of x and y lines, then asks bestSnapOffset
 * once for each axis, so either axis can snap without the other. snapHighlighterToText stands
 * apart and rewrites the given annotation in place. Nothing is kept between calls.
 */
#include "KivEditor/CanvasView/CanvasSnapping.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace CanvasSnapping {

std::optional<std::pair<double, double>> bestSnapOffset(
    const QList<double>& moving, const QList<double>& targets, double threshold)
{
    std::optional<std::pair<double, double>> best;
    for (double m : moving) {
        for (double p : targets) {
            const double d = p - m;
            if (!(std::abs(d) < threshold))
                continue;
            // For moving {10, 50}, targets {13, 48} and threshold 5, the offset 3 is found first
            // and then beaten by -2, giving (-2, 48).
            if (!best || std::abs(d) < std::abs(best->first))
                best = std::pair { d, p };
        }
    }
    return best;
}

MoveSnap snapMove(const QList<Annotation>& moving, QPointF delta, const QList<Annotation>& all,
    const QSizeF& imageSize, double threshold)
{
    MoveSnap result { delta, {} };
    if (moving.isEmpty())
        return result;
    QRectF united;
    QSet<QUuid> ids;
    for (const Annotation& a : moving) {
        ids.insert(a.id);
        united = united.isNull() ? a.frame() : united.united(a.frame());
    }
    const QRectF m = united.translated(delta);
    QList<double> xs, ys;
    const auto addTarget = [&](const QRectF& r) {
        xs << r.left() << r.center().x() << r.right();
        ys << r.top() << r.center().y() << r.bottom();
    };
    for (const Annotation& a : all) {
        // The moved annotations may also be in `all`; left in, they would act as targets for
        // themselves.
        if (!ids.contains(a.id))
            addTarget(a.frame());
    }
    addTarget(QRectF(QPointF(0, 0), imageSize));
    if (const auto x = bestSnapOffset({ m.left(), m.center().x(), m.right() }, xs, threshold)) {
        result.delta.rx() += x->first;
        result.guides.append({ QPointF(x->second, 0), QPointF(x->second, imageSize.height()) });
    }
    if (const auto y = bestSnapOffset({ m.top(), m.center().y(), m.bottom() }, ys, threshold)) {
        result.delta.ry() += y->first;
        result.guides.append({ QPointF(0, y->second), QPointF(imageSize.width(), y->second) });
    }
    return result;
}

bool snapHighlighterToText(Annotation& h, const QList<RecognizedLine>& lines)
{
    if (h.points.size() < 2)
        return false;
    const QRectF f = h.frame();
    if (!(f.width() > 2 * f.height()))
        return false;
    const double midY = f.center().y();
    for (const RecognizedLine& line : lines) {
        const QRectF L = line.rect;
        if (!(L.top() <= midY && midY <= L.bottom() && f.left() < L.right() && f.right() > L.left()))
            continue;
        const double x0 = std::max(L.left(), f.left());
        const double x1 = std::min(L.right(), f.right());
        if (!(x0 < x1))
            return false;
        h.points = { QPointF(x0, L.center().y()), QPointF(x1, L.center().y()) };
        h.width = L.height() * 1.15;
        return true;
    }
    return false;
}

} // namespace CanvasSnapping
