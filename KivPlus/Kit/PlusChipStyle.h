#pragma once

#include "KivKit/UI/Appearance.h"

#include <QColor>
#include <QFont>

// The look of the small action chips of the extra tools' panels and lists: a 12-point semibold
// label on a rounded fill (radius 6) that darkens under the pointer.
struct PlusChipStyle {
    bool primary = false;
    double height = 26;

    double horizontalPadding() const { return height <= 24 ? 9 : 10; }
    static QFont font();
    QColor labelColor(Appearance::Scheme scheme) const;
    QColor fill(bool hover, Appearance::Scheme scheme) const;
    // 0.45 while disabled (pressed or not), else 0.85 while pressed, else 1.
    static double opacity(bool enabled, bool pressed);

    static constexpr double radius = 6;
};
