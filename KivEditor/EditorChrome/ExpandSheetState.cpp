/*
 * Keeps the margins as text in the shown unit and turns them into pixels only when asked, through
 * marginsPx(). edit(), setUnit() and applyMargin() rewrite the texts; the size line, the lit chips
 * and commit() are worked out from them afresh. Pixels times unitFactor() give the shown unit, and
 * dividing by it goes back.
 */
#include "KivEditor/EditorChrome/ExpandSheetState.h"

#include "KivEditor/EditorChrome/SheetNumber.h"

#include <algorithm>
#include <cmath>

// A scale of 0 or below becomes 1, which keeps the divisions by it valid. At scale 2 the fields
// start at 80 in px or 40 in pt.
ExpandSheetState::ExpandSheetState(QSizeF pixelSize, double scale, bool unitPx)
    : pixels(pixelSize)
    , pixelsPerPoint(scale > 0 ? scale : 1)
    , px(unitPx)
{
    texts.fill(px ? SheetNumber::wholeText(pixelsPerPoint * 40) : QStringLiteral("40"));
}

const QList<double>& ExpandSheetState::marginChips()
{
    static const QList<double> chips { 8, 16, 24, 40, 80 };
    return chips;
}

QString ExpandSheetState::marginTitle(double points)
{
    return SheetNumber::wholeText(points) + QStringLiteral(" pt");
}

double ExpandSheetState::unitFactor() const
{
    return px ? 1 : 1 / pixelsPerPoint;
}

QString ExpandSheetState::unitWord() const
{
    return px ? QStringLiteral("px") : QStringLiteral("pt");
}

QString ExpandSheetState::subtitle() const
{
    const Margins m = marginsPx();
    const double cap = 6000 * pixelsPerPoint;
    const double f = unitFactor();
    const double newWidth = std::min(pixels.width() + m[left] + m[right], cap);
    const double newHeight = std::min(pixels.height() + m[top] + m[bottom], cap);
    return SheetNumber::wholeText(pixels.width() * f) + QStringLiteral(" × ")
        + SheetNumber::wholeText(pixels.height() * f) + QStringLiteral(" → ")
        + SheetNumber::wholeText(newWidth * f) + QStringLiteral(" × ") + SheetNumber::wholeText(newHeight * f)
        + u' ' + unitWord();
}

void ExpandSheetState::edit(Side side, const QString& text)
{
    texts[side] = SheetNumber::filter(text);
    if (sameSides)
        texts.fill(texts[side]);
}

void ExpandSheetState::setUnit(bool unitPx)
{
    // Without this return, a repeated call would convert the texts a second time.
    if (unitPx == px)
        return;
    const double f = unitPx ? pixelsPerPoint : 1 / pixelsPerPoint;
    for (QString& text : texts) {
        if (const auto v = SheetNumber::read(text))
            text = SheetNumber::wholeText(*v * f);
    }
    px = unitPx;
}

void ExpandSheetState::applyMargin(double points)
{
    const double p = points * pixelsPerPoint;
    sameSides = true;
    texts.fill(SheetNumber::wholeText(p * unitFactor()));
}

// Compares in pixels with half a pixel of slack for whole-number texts: at scale 1.3 the 8 pt chip
// means 10.4 px, so fields holding 10 px still light it.
bool ExpandSheetState::isMarginLit(double points) const
{
    if (!sameSides)
        return false;
    const double p = points * pixelsPerPoint;
    const Margins m = marginsPx();
    return std::all_of(m.begin(), m.end(), [&](double v) { return std::abs(v - p) < 0.5; });
}

ExpandSheetState::Margins ExpandSheetState::marginsPx() const
{
    Margins m {};
    // The index is the Side value. A text of 40 in pt at scale 2 gives 40 / 0.5 = 80 px.
    for (int i = 0; i < 4; ++i)
        m[i] = std::max(0.0, SheetNumber::read(texts[i]).value_or(0)) / unitFactor();
    return m;
}

bool ExpandSheetState::canExpand() const
{
    const Margins m = marginsPx();
    return std::any_of(m.begin(), m.end(), [](double v) { return v >= 1; });
}

std::optional<ExpandSheetState::Margins> ExpandSheetState::commit() const
{
    // The margins go out uncapped; only subtitle() applies the cap in this class.
    if (!canExpand())
        return std::nullopt;
    return marginsPx();
}
