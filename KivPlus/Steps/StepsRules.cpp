/*
 * clickFits tests a point against the captured rectangle in global points, and clickInImage
 * converts such a point to image pixels. caption stands apart and only joins text.
 */
#include "KivPlus/Steps/StepsRules.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace StepsRulesLocal {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace StepsRulesLocal

bool StepsRules::clickFits(const QRectF& source, const QPointF& point, double age)
{
    // Negated so that a NaN age is refused as well; an age of exactly 30 is refused too.
    if (!(age < clickLifetime))
        return false;
    return point.x() >= source.left() && point.x() < source.right() && point.y() >= source.top()
        && point.y() < source.bottom();
}

QPointF StepsRules::clickInImage(const Shot& shot, const QRectF& source, const QPointF& point)
{
    using StepsRulesLocal::finiteOrZero;
    const double width = shot.image.width();
    const double height = shot.image.height();
    const double scale = shot.scale;
    double offsetX = 0;
    double offsetY = 0;
    if (shot.hasAlpha) {
        // At scale 2, a 1000 by 800 image of a 400 by 300 window has 200 spare pixels each way, so
        // the offsets are 100 across and 70 down.
        offsetX = finiteOrZero(std::max(0.0, (width - source.width() * scale) * 0.5));
        offsetY = finiteOrZero(std::max(0.0, (height - source.height() * scale) * 0.35));
    }
    const double x = std::min(width, std::max(0.0, scale * (point.x() - source.x()) + offsetX));
    const double y = std::min(height, std::max(0.0, scale * (point.y() - source.y()) + offsetY));
    return { x, y };
}

QString StepsRules::caption(const ShotContext& context)
{
    QStringList parts;
    for (const std::optional<QString>& part : { context.appName, context.windowTitle })
        if (part && !part->isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(" \u203A "));
}
