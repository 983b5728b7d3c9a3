/*
 * Keeps the two field texts as the working state and reads numbers from them whenever it needs
 * them. Typing, chips, the lock and the unit switch all rewrite these texts, while the image's
 * pixel size stays fixed as the base for ratio and percentages. `commit` checks the texts and
 * converts them back to pixels, so the result carries the rounding of what is shown.
 */
#include "KivEditor/EditorChrome/ResizeSheetState.h"

#include "KivEditor/EditorChrome/SheetNumber.h"
#include "KivKit/Language/Lang.h"

#include <algorithm>
#include <cmath>

// A scale of zero or less counts as 1, which keeps the later divisions by it defined.
ResizeSheetState::ResizeSheetState(QSizeF pixelSize, double scale, bool unitPx)
    : pixels(pixelSize)
    , pixelsPerPoint(scale > 0 ? scale : 1)
    , px(unitPx)
{
    w = SheetNumber::wholeText(pixels.width() * unitFactor());
    h = SheetNumber::wholeText(pixels.height() * unitFactor());
}

const QList<double>& ResizeSheetState::percentChips()
{
    static const QList<double> chips { 0.25, 0.5, 0.75, 1.5, 2 };
    return chips;
}

const QList<double>& ResizeSheetState::widthChips()
{
    static const QList<double> chips { 800, 1280, 1600, 1920 };
    return chips;
}

QString ResizeSheetState::percentTitle(double factor)
{
    return QString::number(static_cast<long long>(std::trunc(factor * 100))) + u'%';
}

QString ResizeSheetState::widthTitle(double width) const
{
    return SheetNumber::wholeText(width) + u' ' + unitWord();
}

double ResizeSheetState::unitFactor() const
{
    // At scale 2, 1440 pixels show as 720 points.
    return px ? 1 : 1 / pixelsPerPoint;
}

QString ResizeSheetState::unitWord() const
{
    return px ? QStringLiteral("px") : QStringLiteral("pt");
}

QString ResizeSheetState::subtitle() const
{
    return Lang::pick(QStringLiteral("Now"), QStringLiteral("Hiện tại")) + u' '
        + SheetNumber::wholeText(pixels.width() * unitFactor()) + QStringLiteral(" × ")
        + SheetNumber::wholeText(pixels.height() * unitFactor()) + u' ' + unitWord();
}

void ResizeSheetState::editWidth(const QString& text)
{
    w = SheetNumber::filter(text);
    follow(true);
}

void ResizeSheetState::editHeight(const QString& text)
{
    h = SheetNumber::filter(text);
    follow(false);
}

double ResizeSheetState::ratio() const
{
    // Taken from the image, not from the fields, so rounded texts don't make the ratio drift over
    // repeated edits. The floor of 1 avoids dividing by a zero height.
    return pixels.width() / std::max(1.0, pixels.height());
}

void ResizeSheetState::follow(bool widthEdited)
{
    // Comes before the lock check, so typing puts out the lit percentage chip with the lock off
    // too.
    presetFactor.reset();
    if (!locked)
        return;
    // The follower is written here directly, never through its own edit, so the two fields
    // cannot drive each other.
    if (widthEdited) {
        // For a 1440 × 900 image the ratio is 1.6, so a width of 800 gives a height of 500. Text
        // that can't be read leaves the height as it was.
        if (const auto v = SheetNumber::read(w))
            h = SheetNumber::wholeText(*v / ratio());
    } else if (const auto v = SheetNumber::read(h)) {
        w = SheetNumber::wholeText(ratio() * *v);
    }
}

// Switching the lock on recomputes the height from the width, so a height typed on its own is
// replaced. Switching it off changes neither field.
void ResizeSheetState::setLock(bool on)
{
    locked = on;
    if (on)
        follow(true);
}

void ResizeSheetState::setUnit(bool unitPx)
{
    // Without this exit, choosing the current unit again would convert the fields a second time.
    if (unitPx == px)
        return;
    const double f = unitPx ? pixelsPerPoint : 1 / pixelsPerPoint;
    for (QString* text : { &w, &h }) {
        if (const auto v = SheetNumber::read(*text))
            *text = SheetNumber::wholeText(*v * f);
    }
    px = unitPx;
}

void ResizeSheetState::applyPercent(double factor)
{
    // Percentages apply to the image's own size, so pressing 50% twice still gives half. Both
    // sides are set whatever the lock says.
    presetFactor = factor;
    w = SheetNumber::wholeText(unitFactor() * pixels.width() * factor);
    h = SheetNumber::wholeText(factor * (pixels.height() * unitFactor()));
}

bool ResizeSheetState::isPercentLit(double factor) const
{
    // Exact comparison works because the stored factor and the tested one come from the same chip
    // list. The initial factor of 1 matches no chip.
    return presetFactor && *presetFactor == factor;
}

void ResizeSheetState::applyWidth(double width)
{
    presetFactor.reset();
    w = SheetNumber::wholeText(width);
    if (locked)
        h = SheetNumber::wholeText(width / ratio());
}

bool ResizeSheetState::isValid() const
{
    const auto vw = SheetNumber::read(w), vh = SheetNumber::read(h);
    if (!vw || !vh || *vw < 1 || *vh < 1)
        return false;
    // The limit is in points: at scale 2 it is 12000 when pixels are shown and 6000 when points
    // are.
    const double limit = 6000 * pixelsPerPoint;
    const double shown = px ? limit : limit * (1 / pixelsPerPoint);
    return *vw <= shown && *vh <= shown;
}

std::optional<QSizeF> ResizeSheetState::commit() const
{
    if (!isValid())
        return std::nullopt;
    // At scale 2, 400 points divided by 0.5 are 800 pixels. Reading the texts again can't fail
    // here, as isValid has just read both.
    return QSizeF(*SheetNumber::read(w) / unitFactor(), *SheetNumber::read(h) / unitFactor());
}
