#include "AnnotationRenderer.h"

#include "KivEditor/RenderBands.h"
#include "Platform/LargeImage.h"
#include "Platform/ParallelFor.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace AnnotationRendererRepaintLocal {

// Part of a rectangle to paint again, and the band of the full render it lies in.
struct Piece {
    QRect band;
    QRect area;
};

// The rectangles, overlapping ones joined into the box around them, so that no two pieces share
// a pixel and the pieces can be painted side by side.
QList<QRect> disjoint(const QList<QRect>& rects, const QRect& image)
{
    QList<QRect> joined;
    for (const QRect& wanted : rects) {
        QRect area = wanted & image;
        if (area.isEmpty())
            continue;
        for (qsizetype i = 0; i < joined.size();) {
            if (joined[i].intersects(area)) {
                area |= joined.takeAt(i);
                i = 0;
            } else {
                ++i;
            }
        }
        joined.append(area);
    }
    return joined;
}

} // namespace AnnotationRendererRepaintLocal

bool AnnotationRenderer::repaintRects(QImage& canvas, const QImage& stage,
    const QList<Annotation>& annotations, const RenderOptions& options, const QList<QRect>& rects)
{
    using namespace AnnotationRendererRepaintLocal;
    if (canvas.format() != QImage::Format_ARGB32_Premultiplied || stage.size() != canvas.size()
        || canvas.devicePixelRatio() != 1)
        return false;
    // Detached once here: the pieces are painted into this bitmap's memory, never into copies.
    uchar* const bits = canvas.bits();
    if (!bits)
        return false;
    const qsizetype stride = canvas.bytesPerLine();
    const std::optional<QImage> magnifierSource = magnifierSourceOf(annotations, stage, canvas);
    const QImage* magnified = magnifierSource ? &*magnifierSource : nullptr;
    const std::vector<Drawable> drawables = drawablesIn(annotations, options, QRectF(canvas.rect()));

    // Qt rasterises a few shapes (a scaled lens, a curve's edge) a shade differently on a device
    // that starts at another row, so each piece is painted on the very band bitmap the full render
    // painted it on, clipped to the piece: the pixels come out as that render's.
    const int count = std::clamp(options.bands > 0 ? options.bands : RenderBands::count(canvas.size()), 1,
        std::max(1, canvas.height()));
    std::vector<Piece> pieces;
    for (const QRect& area : disjoint(rects, canvas.rect())) {
        for (int i = 0; i < count; ++i) {
            const QRect band = RenderBands::band(canvas.size(), count, i);
            if (const QRect part = area & band; !part.isEmpty())
                pieces.push_back({ band, part });
        }
    }
    std::atomic<bool> failed { false };
    const auto one = [&](int index) {
        const Piece& piece = pieces[size_t(index)];
        const QRect& area = piece.area;
        // The stage's pixels first, converted as the render's bitmap was made from the base.
        const bool direct = stage.format() == QImage::Format_ARGB32_Premultiplied;
        const QImage under = direct ? stage : LargeImage::premultipliedCopy(stage.copy(area));
        if (under.isNull()) {
            failed = true;
            return;
        }
        const QPoint from = direct ? area.topLeft() : QPoint(0, 0);
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(bits + (area.top() + y) * stride + area.left() * 4,
                under.constScanLine(from.y() + y) + from.x() * 4, size_t(area.width()) * 4);

        QImage band(bits + piece.band.top() * stride, piece.band.width(), piece.band.height(), stride,
            canvas.format());
        band.setColorSpace(canvas.colorSpace());
        QPainter painter(&band);
        if (!painter.isActive()) {
            failed = true;
            return;
        }
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(0, -piece.band.top());
        painter.setClipRect(area);
        drawSpotlight(annotations, painter, canvas.width(), canvas.height());
        for (const Drawable& d : drawables) {
            if (d.bounds.intersects(QRectF(area)))
                draw(*d.annotation, painter, options, magnified);
        }
    };
    // As a full render's bands: on the pool's own threads each piece is painted by one thread,
    // and one core stays free for the GUI thread.
    QThreadPool* pool = QThreadPool::globalInstance();
    const bool inPool = pool->contains(QThread::currentThread());
    if (pieces.size() == 1)
        one(0);
    else if (pieces.size() > 1)
        ParallelFor::run(*pool, int(pieces.size()), one, inPool,
            std::max(1, QThread::idealThreadCount() - (inPool ? 2 : 1)));
    return !failed;
}
