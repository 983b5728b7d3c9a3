#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>

class QPainter;

// One background gradient of the extra tools: its colours run from the top-left corner of a
// rectangle to its bottom-right corner, evenly spaced.
struct GradientPreset {
    int id = 0;
    QList<QColor> colors;

    bool operator==(const GradientPreset&) const = default;

    // The fixed table, ids 0…7 in order; preset 0 (three colours) is beautify's fallback.
    static const QList<GradientPreset>& all();
    // The preset at `index` clamped into the table (below 0 the first, beyond the end the last).
    static const GradientPreset& clamped(int index);

    // The gradient over `rect`: first colour at its top-left corner, last at its bottom-right, the
    // end colours extended beyond both ends.
    QLinearGradient linearGradient(const QRectF& rect) const;
    // Fills `rect` of the painter's device with the gradient; the painter's state is kept. Any
    // thread, with a painter of its own.
    void draw(QPainter& painter, const QRectF& rect) const;
};
