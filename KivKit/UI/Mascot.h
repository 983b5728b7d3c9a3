#pragma once

#include "KivKit/Shot/CaptureEnums.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

// The orange mascot whose face follows a mood, drawn by code at any size, and the status item's
// glyph (a capture frame around a play triangle or a countdown).
namespace Mascot {

// Draws the mascot centred in the largest square that fits `rect`. `flipped` says whether the
// painter's y axis already points down (it does unless the caller turned it). With a `tint` the
// mascot is a plain silhouette in that colour; `spark` absent or true draws the lime spark. The
// painter's state is left as it was.
void draw(QPainter& painter, KivMood mood, const QRectF& rect, bool flipped = true,
    std::optional<bool> spark = std::nullopt, std::optional<QColor> tint = std::nullopt);

// The full-colour mascot as an icon of `size` × `size` that redraws at whatever size is asked.
QIcon icon(KivMood mood, std::optional<bool> spark, double size);
QImage image(KivMood mood, std::optional<bool> spark, double size, qreal devicePixelRatio = 1.0);

// The status item's 18 × 18 glyph, in the tray's own icon colour when the tray gives one, else in
// colours that read on any tray (see StatusGlyph::icon).
QIcon menuBarImage(bool active, std::optional<int> countdown, std::optional<QColor> trayColor = std::nullopt);

} // namespace Mascot
