#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// What the expand sheet holds while it is open: the four margin texts in the sheet's unit, the
// "same on every side" switch and the unit. The dialog only shows it.
class ExpandSheetState {
public:
    enum Side { top, left, bottom, right };
    // Margins in pixels in the order top, left, bottom, right.
    using Margins = std::array<double, 4>;

    // 40 pt on every side, same on.
    ExpandSheetState(QSizeF pixelSize, double scale, bool unitPx);

    static const QList<double>& marginChips(); // 8, 16, 24, 40, 80 points
    static QString marginTitle(double points);

    QSizeF pixelSize() const { return pixels; }
    double scale() const { return pixelsPerPoint; }
    bool unitPx() const { return px; }
    bool same() const { return sameSides; }
    void setSame(bool on) { sameSides = on; }
    const QString& text(Side side) const { return texts[side]; }
    double unitFactor() const;
    QString unitWord() const;
    // "720 × 450 → 800 × 530 pt", the new size capped at 6,000 pt per side.
    QString subtitle() const;

    // Typed text: filtered, then copied to every side while same is on.
    void edit(Side side, const QString& text);
    void setUnit(bool unitPx);
    void applyMargin(double points);
    bool isMarginLit(double points) const;

    // Each text's value (0 when not a number or below 0) in pixels.
    Margins marginsPx() const;
    // At least one margin of 1 px or more.
    bool canExpand() const;
    std::optional<Margins> commit() const;

private:
    QSizeF pixels;
    double pixelsPerPoint;
    bool px;
    bool sameSides = true;
    std::array<QString, 4> texts;
};
