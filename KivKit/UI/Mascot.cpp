/*
 * Draws the mascot from path data in a fixed design space of 100 by 100 units. draw() maps that
 * space onto the target rectangle, fills the body and, without a tint, adds the face and the
 * spark. icon() runs draw() again at each paint, while image() runs it once on a new bitmap.
 */
#include "KivKit/UI/Mascot.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/PaintedIcon.h"
#include "KivKit/UI/SVGPath.h"
#include "KivKit/UI/StatusGlyph.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace Mascot {

namespace {

const QString bodyPath = QStringLiteral(
    "M28 34 C28 27 35 23 42 26 C52 30 65 37 73 43 C78 47 78 54 72 59 L42 75 C35 79 28 74 28 67 Z");
const QString sparkPath
    = QStringLiteral("M68 25 Q69.2 28.3 72 29 Q69.2 30 68 33 Q67 30 64 29 Q67 28.3 68 25Z");

void fillPath(QPainter& painter, const QString& data, const QColor& color)
{
    QPainterPath path = SVGPath::painterPath(data);
    // The default odd-even rule would leave holes where parts of a path overlap.
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, color);
}

// Uses the painter's current pen, so draw() has to set it before calling drawFace().
void strokePath(QPainter& painter, const QString& data)
{
    painter.strokePath(SVGPath::painterPath(data), painter.pen());
}

void fillEllipse(QPainter& painter, const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    painter.fillPath(path, Theme::nsInk());
}

void drawFace(QPainter& painter, KivMood mood)
{
    switch (mood) {
    case KivMood::ready:
        strokePath(painter, QStringLiteral("M37 42 Q42 43.5 45 46 Q41 46.5 37 49 M45 54 Q51 61 57 54"));
        fillEllipse(painter, QRectF(55.75, 40.05, 5.5, 8.9));
        break;
    case KivMood::capturing:
        fillEllipse(painter, QRectF(37.5, 41, 5, 7));
        fillEllipse(painter, QRectF(56, 41, 5, 7));
        fillEllipse(painter, QRectF(47.2, 51.9, 5.6, 6.2));
        break;
    case KivMood::saved:
        strokePath(painter, QStringLiteral("M36 46Q40 41 44 46 M54 46Q58 41 62 46 M44 54Q51 62 58 54"));
        break;
    case KivMood::error:
        strokePath(painter, QStringLiteral("M36 42L44 46 M54 46L62 42 M44 57Q51 50 58 57"));
        break;
    }
}

} // namespace

void draw(QPainter& painter, KivMood mood, const QRectF& rect, bool flipped, std::optional<bool> spark,
    std::optional<QColor> tint)
{
    if (!painter.isActive())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A 200 by 100 rectangle at the origin gives a scale of 1, and the square starts at 100 - 50 =
    // 50, 50 - 50 = 0.
    const double s = std::min(rect.width(), rect.height()) / 100.0;
    painter.translate(rect.center().x() - 50 * s, rect.center().y() - 50 * s);
    if (!flipped) {
        // With the y axis pointing up, moving by the full height and mirroring puts design row 0
        // back at the top.
        painter.translate(0, 100 * s);
        painter.scale(1, -1);
    }
    painter.scale(s, s);
    // The call made last applies to a point first: x = 28 lands on 28 × 1.44 - 23 = 17.32, and y =
    // 75 on 75 × 1.44 - 27 = 81.
    painter.translate(-23, -27);
    painter.scale(1.44, 1.44);

    fillPath(painter, bodyPath, tint.value_or(Theme::nsAccent()));
    if (!tint) {
        // The pen width is in design units and grows with the transform: at scale 1 it is 3.1 ×
        // 1.44, about 4.5 pixels.
        painter.setPen(QPen(Theme::nsInk(), 3.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Theme::nsInk());
        drawFace(painter, mood);
        if (spark.value_or(true))
            fillPath(painter, sparkPath, Theme::nsLime());
    }
    painter.restore();
}

QIcon icon(KivMood mood, std::optional<bool> spark, double)
{
    // Mood and spark are captured by value because the icon may paint long after this call
    // returns.
    return PaintedIcon::make(
        [mood, spark](QPainter& painter, const QRect& rect) { draw(painter, mood, rect, true, spark); });
}

QImage image(KivMood mood, std::optional<bool> spark, double size, qreal devicePixelRatio)
{
    // Size 18 at a ratio of 1.5 gives 27 pixels. The minimum of 1 is there because an empty image
    // cannot be painted on.
    const int side = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    draw(painter, mood, QRectF(0, 0, side, side), true, spark);
    painter.end();
    // Set only after drawing: with the ratio in place earlier, the painter would scale as well and
    // the mascot would overrun the image.
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QIcon menuBarImage(bool active, std::optional<int> countdown, std::optional<QColor> trayColor)
{
    return StatusGlyph::icon(active, countdown, trayColor);
}

} // namespace Mascot
