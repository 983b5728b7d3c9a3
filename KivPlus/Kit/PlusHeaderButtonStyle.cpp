/*
 * Maps the primary flag, hover and scheme to a header button's colours: a primary button has a
 * fill and no visible outline, the others an outline and a fill under the pointer.
 */
#include "KivPlus/Kit/PlusHeaderButtonStyle.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusChipStyle.h"

QFont PlusHeaderButtonStyle::font()
{
    return Theme::ui(13, Theme::Weight::semibold);
}

QColor PlusHeaderButtonStyle::labelColor(Appearance::Scheme scheme) const
{
    return primary ? Theme::ink() : Ed::text().resolve(scheme);
}

QColor PlusHeaderButtonStyle::fill(bool hover, Appearance::Scheme scheme) const
{
    if (primary)
        return hover ? Theme::accentDeep() : Theme::accent();
    return hover ? Ed::line().resolve(scheme) : QColor(Qt::transparent);
}

QColor PlusHeaderButtonStyle::outline(Appearance::Scheme scheme) const
{
    // PlusButton tests the alpha of this colour and skips the stroke when it is transparent.
    return primary ? QColor(Qt::transparent) : Ed::line().resolve(scheme);
}

double PlusHeaderButtonStyle::opacity(bool enabled, bool pressed)
{
    return PlusChipStyle::opacity(enabled, pressed);
}
