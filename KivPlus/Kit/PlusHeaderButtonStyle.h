#pragma once

#include "KivKit/UI/Appearance.h"

#include <QColor>
#include <QFont>

// The look of the buttons in a tool window's header: 30 high, a 13-point semibold label, an accent
// fill for the window's main action and an outlined, clear one for the others.
struct PlusHeaderButtonStyle {
    bool primary = false;

    double horizontalPadding() const { return primary ? 14 : 12; }
    static QFont font();
    QColor labelColor(Appearance::Scheme scheme) const;
    QColor fill(bool hover, Appearance::Scheme scheme) const;
    QColor outline(Appearance::Scheme scheme) const;
    // 0.45 while disabled (pressed or not), else 0.85 while pressed, else 1.
    static double opacity(bool enabled, bool pressed);

    static constexpr double height = 30;
    static constexpr double radius = 8;
};
