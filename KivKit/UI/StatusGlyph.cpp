#include "KivKit/UI/StatusGlyph.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/PaintedIcon.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/SVGPath.h"
#include "KivKit/UI/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace StatusGlyph {

namespace {

const QString framePath
    = QStringLiteral("M3 8V4Q3 3 4 3H8 M16 3H20Q21 3 21 4V8 M21 16V20Q21 21 20 21H16 M8 21H4Q3 21 3 20V16");
const QString playPath
    = QStringLiteral("M9 7.5 Q9 6.8 9.8 7.2 L16 11.4 Q17 12 16 12.6 L9.8 16.8 Q9 17.2 9 16.5 Z");

} // namespace

void draw(QPainter& painter, const QRectF& target, bool active, std::optional<int> countdown, bool dark,
    const QColor& templateColor)
{
    if (!painter.isActive())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(target.topLeft());
    const double scale = target.width() / 24.0;
    painter.scale(scale, scale);

    const QColor frame = active ? (dark ? Theme::nsSnow() : Theme::nsInk()) : templateColor;
    const QColor mark = active ? Theme::nsAccent() : frame;
    painter.strokePath(
        SVGPath::painterPath(framePath), QPen(frame, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    if (!countdown) {
        QPainterPath play = SVGPath::painterPath(playPath);
        play.setFillRule(Qt::WindingFill);
        painter.fillPath(play, mark);
        painter.strokePath(play, QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(12);
        font.setBold(true);
        const QString text = QString::number(*countdown);
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(text);
        const double h = metrics.height();
        painter.setFont(font);
        painter.setPen(mark);
        painter.drawText(QPointF(12 - w / 2, 12 - h / 2 + metrics.ascent()), text);
    }
    painter.restore();
}

QIcon icon(bool active, std::optional<int> countdown, std::optional<QColor> trayColor)
{
    QIcon result = PaintedIcon::make([active, countdown, trayColor](QPainter& painter, const QRect& area) {
        // The glyph is square; a tray slot need not be. Qt's tray window keeps a minimum width of
        // 22 points, so on a 2x screen with a tray 22 pixels high its slot is twice as wide as high,
        // and a glyph sized by the width lost its lower half.
        const int side = std::min(area.width(), area.height());
        const QRect rect(
            area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2, side, side);
        if (trayColor) {
            // A light icon colour means a dark tray.
            draw(painter, rect, active, countdown, trayColor->lightnessF() > 0.5, *trayColor);
            return;
        }
        // Unknown tray: a light outline under an ink glyph.
        painter.save();
        painter.setOpacity(0.9);
        const double unit = rect.width() / 24.0;
        for (const QPointF offset :
            { QPointF(-unit, 0), QPointF(unit, 0), QPointF(0, -unit), QPointF(0, unit) })
            draw(painter, QRectF(rect).translated(offset), active, countdown, true, Qt::white);
        painter.restore();
        draw(painter, rect, active, countdown, false, Theme::nsInk());
    });
    // Tray hosts may recolour a mask; only a glyph in the tray's own colour may be one.
    result.setIsMask(!active && trayColor.has_value());
    return result;
}

} // namespace StatusGlyph
