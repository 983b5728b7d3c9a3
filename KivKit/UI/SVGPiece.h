#pragma once

#include <QString>

#include <optional>

// One stroke or shape of an icon: SVG path data in the icon's grid units, or the name of a system
// symbol (which draws nothing itself; Linux has no symbol images, so the pieces after it draw).
struct SVGPiece {
    QString d;
    bool fill = false;
    bool stroke = true;
    std::optional<double> lineWidth; // grid units; none uses the icon's line width
    std::optional<QString> symbol;

    SVGPiece() = default;
    SVGPiece(QString d, bool fill, bool stroke, std::optional<double> lineWidth = std::nullopt)
        : d(std::move(d))
        , fill(fill)
        , stroke(stroke)
        , lineWidth(lineWidth)
    { }
    // A stroked outline.
    explicit SVGPiece(QString d)
        : d(std::move(d))
    { }

    static SVGPiece symbolPiece(const QString& name);
    // Two half-circle arcs around (cx, cy); filled when `fill`, else stroked.
    static SVGPiece circle(double cx, double cy, double r, bool fill);
    // Clockwise on the y-down grid from just after the top-left corner; the corner radius is
    // limited to half the shorter side, and 0 gives the plain rectangle.
    static SVGPiece roundedRect(double x, double y, double w, double h, double radius, bool fill);

    bool isDrawable() const { return !symbol && !d.isEmpty(); }

    // The shortest decimal that reads back exactly, always with a fractional part ("10.0", "4.5").
    static QString number(double value);

    bool operator==(const SVGPiece&) const = default;
};
