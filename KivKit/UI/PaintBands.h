#pragma once

#include <QList>
#include <QRect>
#include <QRegion>

#include <functional>
#include <optional>

class QBrush;
class QPainter;

// Qt 6.4's raster engine hands every fill of more than 95 spans to the global thread pool, in pieces
// of 64 spans, and waits for them. For the thin tall strips of an overlay or a grid the hand-off (a
// wake-up per piece) costs several times the fill itself, and the pool may be busy with other work.
// Fills cut into bands of at most `maxRows` device rows stay on the painting thread. The cuts fall
// on whole device rows, so the pixels are those of the fill in one piece.
namespace PaintBands {

inline constexpr int maxRows = 64;

// The painter's whole scale from logical to device pixels, when it maps whole logical rows to whole
// device rows (no rotation or shear, a whole scale, a whole vertical offset); else none, and the
// bands below are not cut.
std::optional<int> wholeScale(const QPainter& painter);

// `rect` cut at the logical rows that are multiples of `maxRows / scale`.
QList<QRectF> bands(const QRectF& rect, int scale);

// Calls `paint` for each band of each rectangle of `area` (logical pixels); with no whole scale,
// once per rectangle.
void forEach(const QPainter& painter, const QRegion& area, const std::function<void(const QRect&)>& paint);

// Fills `rect` as one `QPainter::fillRect` would.
void fillRect(QPainter& painter, const QRectF& rect, const QBrush& brush);

} // namespace PaintBands
