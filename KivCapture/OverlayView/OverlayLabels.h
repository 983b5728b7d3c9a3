#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The texts of the overlay's labels, apart from how they are drawn.
namespace OverlayLabels {

// One run of the size readout; a spacer is one space drawn 8 points wide.
struct Run {
    QString text;
    bool muted = false;
    bool spacer = false;
};
// "100 × 51 px" at one pixel per point, else "100 × 51 · 201 × 101 px @2x" (halves away from zero).
QList<Run> sizeReadout(const QRectF& selection, double pixelsPerPoint);
QString plainText(const QList<Run>& runs);
// The info chip of a text selection: "2560 × 1440 · 3 lines · vi".
QString textInfo(const QRectF& selection, double pixelsPerPoint, int lines, const QString& languageTag);

} // namespace OverlayLabels
