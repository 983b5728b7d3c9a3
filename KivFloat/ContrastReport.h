#pragma once

// How readable text of one colour is on another: the WCAG 2.x ratio (1…21) and the APCA lightness
// contrast Lc (positive for dark text on a light background, negative the other way round).
struct ContrastReport {
    double ratio = 1;
    double apca = 0;

    bool passesAA() const { return ratio >= 4.5; }
    bool passesAAA() const { return ratio >= 7; }
    bool passesAALarge() const { return ratio >= 3; }

    bool operator==(const ContrastReport&) const = default;
};
