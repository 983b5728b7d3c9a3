// The pixel effects, the spotlight and the magnifier's lens.
#include "AnnotationRenderer.h"

#include "KivEditor/EffectCache.h"
#include "KivEditor/EffectTiles.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

// The list is walked twice, so an effect's place in it matters only among effects of the same
// pass. Both passes change render hints, and the outer save and restore keep those changes from
// reaching whatever the caller draws next.
void AnnotationRenderer::drawEffects(
    const QList<Annotation>& annotations, QPainter& painter, EffectCache& cache, const QSet<QUuid>& liveIDs)
{
    const QImage& source = cache.source();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Tiles first, covers over them: a tile is computed from the uncovered source, so drawn after
    // a solid box or text mask it would bring the hidden pixels back.
    for (const Annotation& a : annotations) {
        if (a.kind != AnnotationKind::pixelate && a.kind != AnnotationKind::erase)
            continue;
        const QImage tile = cache.tile(a, liveIDs.contains(a.id));
        const QRect area = effectArea(source, a.rect);
        if (tile.isNull() || area.isEmpty())
            continue;
        if (a.kind == AnnotationKind::pixelate) {
            // Hard block edges, each block exactly the pixels it averaged.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(area.topLeft(), expandBlocks(tile, area.size()));
        } else {
            // An erase tile is stretched over the area with smoothing, so it may be smaller than
            // what it covers.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRectF(area), tile);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Annotation& a : annotations) {
        // A text mask grows by a pixel on each side, so one from x 10 to 20 covers 9 to 21; a
        // solid box keeps to its own rectangle.
        if (a.kind == AnnotationKind::textMask)
            painter.fillRect(a.rect.normalized().adjusted(-1, -1, 1, 1), a.color.color());
        else if (a.kind == AnnotationKind::solid)
            painter.fillRect(a.rect.normalized(), a.color.color());
    }
    painter.restore();
}

// The outer rectangle and every spotlight go into one odd-even path, where a point inside the
// rectangle and one spotlight is crossed twice and stays clear. One fill per spotlight would
// darken the holes of the others.
void AnnotationRenderer::drawSpotlight(
    const QList<Annotation>& annotations, QPainter& painter, int width, int height)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // Past the image on every side, so a margin around it on the canvas darkens too.
    path.addRect(QRectF(-width, -height, 3.0 * width, 3.0 * height));
    double darkness = 0;
    bool any = false;
    for (const Annotation& a : annotations) {
        const QRectF r = a.rect.normalized();
        // Written as negated comparisons so that a NaN size is skipped along with rectangles a
        // pixel or less across.
        if (a.kind != AnnotationKind::spotlight || !(r.width() > 1) || !(r.height() > 1))
            continue;
        // One fill has one darkness, so the strongest wins: 0.4 and 0.7 give 0.7.
        darkness = any ? std::max(darkness, a.param) : a.param;
        any = true;
        if (a.stroke == StrokeKind::scribble) {
            path.addEllipse(r);
        } else {
            const double radius = std::max(0.0, std::min({ r.height() / 2, r.width() / 2, a.corner }));
            path.addRoundedRect(r, radius, radius);
        }
    }
    // Without a hole the path is just the outer rectangle, and filling it would darken the whole
    // canvas.
    if (!any)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, float(std::clamp(darkness, 0.1, 0.95))));
    painter.restore();
}

// Called with shadowed set, this paints the white parts: connector, source circle and a full disc
// under the lens. Called without, it lays the magnified pixels and the ring over that disc, which
// stays visible wherever the source has no pixels to show.
void AnnotationRenderer::drawMagnifier(
    const Annotation& a, QPainter& painter, const RenderOptions& options, const QImage* source, bool shadowed)
{
    const double s = options.pointScale;
    const QRectF area = a.rect.normalized();
    const double r = std::max(area.width(), area.height()) / 2;
    const QPointF centre = area.center();
    const double lens = r * std::max(1.0, a.param);
    const QPointF lensCentre = a.tailPoint();
    const double distance = QLineF(centre, lensCentre).length();
    const QPointF u = distance <= 0.0001 ? QPointF(1, 0) : (lensCentre - centre) / distance;
    const QColor white(Qt::white);

    if (shadowed) {
        const QPen pen = strokePen(white, 2 * s);
        // The connector runs from rim to rim, so it needs a gap: with radii 40 and 100 it appears
        // only beyond a distance of 140.
        if (distance > lens + r) {
            QPainterPath connector;
            connector.moveTo(centre + u * r);
            connector.lineTo(lensCentre - u * lens);
            strokeSteady(painter, connector, pen);
        }
        QPainterPath circle;
        circle.addEllipse(centre, r, r);
        strokeSteady(painter, circle, pen);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white);
        painter.drawEllipse(lensCentre, lens, lens);
        return;
    }

    if (source && !source->isNull()) {
        // The source may be a piece of the image: its offset says where the piece lies.
        const QRect sourceArea(source->offset(), source->size());
        const QRectF square(centre - QPointF(r, r), QSizeF(2 * r, 2 * r));
        // Near the image's edge the crop is smaller than the square. The second intersection keeps
        // it inside the source however the first was rounded to whole pixels.
        const QRect crop = integralRect(square.intersected(QRectF(sourceArea))).intersected(sourceArea);
        if (!crop.isEmpty()) {
            // A radius of 40 and a lens of 100 give 200 / 80 = 2.5. If the square begins 10 pixels
            // left of the crop, the picture starts 25 pixels in from the lens's left edge, so the
            // magnified pixels keep their places.
            const double k = 2 * lens / std::max(1.0, 2 * r);
            const QPointF origin
                = lensCentre - QPointF(lens, lens) + (QPointF(crop.topLeft()) - square.topLeft()) * k;
            painter.save();
            QPainterPath clip;
            clip.addEllipse(lensCentre, lens, lens);
            // Intersecting keeps a clip the caller has set, such as the piece's rectangle in
            // repaintRects; replacing it would let the lens paint outside that piece.
            painter.setClipPath(clip, Qt::IntersectClip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRectF(origin, QSizeF(crop.size()) * k), *source,
                QRectF(crop.translated(-sourceArea.topLeft())));
            painter.restore();
        }
    }
    QPainterPath ring;
    // Inset by half the pen's width, so the ring's outer edge falls on the lens radius.
    ring.addEllipse(lensCentre, lens - 1.5 * s, lens - 1.5 * s);
    strokeSteady(painter, ring, strokePen(white, 3 * s));
}
