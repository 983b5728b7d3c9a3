/*
 * Supplies a fixed table of theme-coloured gradients and paints them. draw asks linearGradient for
 * a brush fitted to the rectangle at hand, so the colours stretch with it.
 */
#include "KivPlus/Shared/GradientPreset.h"

#include "KivKit/UI/Theme.h"

#include <QPainter>

#include <algorithm>

const QList<GradientPreset>& GradientPreset::all()
{
    using namespace Theme;
    // Built on the first call and kept, so returned references stay valid. clamped looks up by
    // position, so each id must match its place.
    static const QList<GradientPreset> table {
        { 0, { nsAccent(), nsAccentSoft(), nsSun() } },
        { 1, { nsInk(), nsSteel() } },
        { 2, { nsBlue(), nsInk() } },
        { 3, { nsLime(), nsGreen() } },
        { 4, { nsSun(), nsAccent() } },
        { 5, { nsMist(), nsCloud() } },
        { 6, { nsAccentSoft(), nsInk() } },
        { 7, { nsNight(), nsNavy() } },
    };
    return table;
}

const GradientPreset& GradientPreset::clamped(int index)
{
    const QList<GradientPreset>& table = all();
    return table.at(std::clamp<qsizetype>(index, 0, table.size() - 1));
}

QLinearGradient GradientPreset::linearGradient(const QRectF& rect) const
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setSpread(QGradient::PadSpread);
    const qsizetype count = colors.size();
    // Three colours land at 0, 0.5 and 1; a lone colour goes to 0, which avoids dividing by zero.
    for (qsizetype i = 0; i < count; ++i)
        gradient.setColorAt(count == 1 ? 0.0 : double(i) / double(count - 1), colors.at(i));
    return gradient;
}

void GradientPreset::draw(QPainter& painter, const QRectF& rect) const
{
    if (colors.isEmpty() || !painter.isActive())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, linearGradient(rect));
    painter.restore();
}
