/*
 * Maps the primary flag, pointer state and scheme to a chip's colours and opacity. Primary chips
 * take Theme's accent and ink without regard to the scheme; the others resolve editor tokens for
 * it.
 */
#include "KivPlus/Kit/PlusChipStyle.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

QFont PlusChipStyle::font()
{
    return Theme::ui(12, Theme::Weight::semibold);
}

QColor PlusChipStyle::labelColor(Appearance::Scheme scheme) const
{
    return primary ? Theme::ink() : Ed::text().resolve(scheme);
}

QColor PlusChipStyle::fill(bool hover, Appearance::Scheme scheme) const
{
    if (primary)
        return hover ? Theme::accentDeep() : Theme::accent();
    return hover ? Ed::lineStrong().resolve(scheme) : Ed::line().resolve(scheme);
}

double PlusChipStyle::opacity(bool enabled, bool pressed)
{
    if (!enabled)
        return 0.45;
    return pressed ? 0.85 : 1;
}
