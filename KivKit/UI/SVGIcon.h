#pragma once

#include "KivKit/UI/SVGPiece.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;

// An icon drawn from SVG path data on a square grid (normally 24 units) at any size, in one colour.
// A first piece that names a symbol is only a name here: there are no system symbol images on
// Linux, so the later pieces, or the built-in drawing of one of thirteen names, are drawn.
struct SVGIcon {
    QList<SVGPiece> pieces;
    double grid = 24;
    double size = 24; // side of the output, logical pixels
    double lineWidth = 1.8; // default stroke width, grid units

    SVGIcon() = default;
    // On a 24-unit grid a first piece that names a symbol of the built-in table is replaced, with
    // everything after it, by the table's stroked drawing.
    SVGIcon(QList<SVGPiece> pieces, double grid, double size, double lineWidth);

    // One stroked piece, as given.
    static SVGIcon path(const QString& d, double grid, double size, double lineWidth);
    // A symbol name followed by its own drawing; grid 24, line width 1.8.
    static SVGIcon symbol(const QString& name, QList<SVGPiece> fallback, double size);
    // Whether the system has a symbol image of that name; Linux has none.
    static bool symbolAvailable(const QString& name);

    // The image form: every drawable piece without `fill` is stroked, with `fill` it is filled
    // (and stroked too when `stroke`). A template icon is a mask that takes the colour of its
    // surroundings when drawn (dark or light appearance), as menus and panels tint it.
    QIcon icon(const QColor& color, bool isTemplate = false) const;
    QImage image(const QColor& color, qreal devicePixelRatio = 1.0) const;
    // Draws the image form scaled into `target`.
    void drawImage(QPainter& painter, const QRectF& target, const QColor& color) const;

    // The view form, centred in `frame`: pieces with `fill` are filled, pieces with `stroke` are
    // stroked (miter limit 10), pieces with neither draw nothing.
    void paint(QPainter& painter, const QRectF& frame, const QColor& color) const;

    // A menu image from a symbol name alone: the built-in drawing as a template icon, or a null
    // icon for any other name.
    static QIcon menuImage(const QString& name, double size);

    // The colour a template icon is drawn in at this moment: light in a dark widget's paint event
    // (a menu of a dark window in a light desktop), dark in a light one; outside any paint event,
    // as the system's appearance says.
    static QColor templateColor();

    bool operator==(const SVGIcon&) const = default;

private:
    struct Verbatim { };
    SVGIcon(Verbatim, QList<SVGPiece> pieces, double grid, double size, double lineWidth)
        : pieces(std::move(pieces))
        , grid(grid)
        , size(size)
        , lineWidth(lineWidth)
    { }
};
