#pragma once

#include "KivFloat/RGBColor.h"

#include <QString>

class ColorHUDModel;

// The texts of the colour readout, worked out from its model in the current language. Numbers
// are written in the C locale; ratios are truncated to tenths and rated on their exact value.
struct ColorHUDTexts {
    enum class Level { good, fair, poor };

    QString hex; // "#FF6B3D"
    QString hint; // "Tab copy · Shift+Tab text colour"
    QString rgb; // "255 107 61"
    QString oklch; // "0.71 0.19 37"
    QString hsl; // "14° 100% 62%"
    QString contrastTitle; // "Contrast with text #14213D"
    QString wcagChip; // "WCAG 15.9 AAA"
    Level wcagLevel = Level::poor;
    QString apcaChip; // "APCA 103"
    Level apcaLevel = Level::poor;
    QString whiteLead; // "With white text: "
    QString whiteRatio; // "1.0 — "
    QString whiteVerdict; // "fails"
    Level whiteLevel = Level::poor;
    QString loupeLabel; // "x 301  y 45"

    static ColorHUDTexts of(const ColorHUDModel& model);
    static ColorHUDTexts of(const RGBColor& color, const RGBColor& textColor, const QPointF& point, double scale);
};
