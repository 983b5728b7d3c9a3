#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <optional>

class QPainter;

// The status item's glyph on a 24-unit grid: four corner brackets around a play triangle, or
// around the seconds of a running countdown.
namespace StatusGlyph {

inline constexpr int pointSize = 18;

// Draws the glyph scaled into `target`. `dark` is the appearance of the panel it sits on: an
// active glyph's frame is snow there and ink otherwise; an idle glyph is drawn as a template in
// `templateColor` (black on a light panel, as the menu bar's tint would).
void draw(QPainter& painter, const QRectF& target, bool active, std::optional<int> countdown, bool dark,
    const QColor& templateColor = Qt::black);

// The glyph as an icon for the tray. Its colours follow the tray, not the application's
// appearance: drawn in `trayColor` (the colour the tray asks its icons to use) when the tray host
// gives one, else in ink with a light halo, which reads on light and dark trays alike.
QIcon icon(bool active, std::optional<int> countdown, std::optional<QColor> trayColor = std::nullopt);

} // namespace StatusGlyph
