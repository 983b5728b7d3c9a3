#pragma once

#include <QRectF>

// The inspector's measuring values, in pixels of the frozen image (origin top-left, y down).

// Which live spans are measured at the pointer.
enum class MeasureAxis { both, vertical, horizontal };

// A run of like pixels along a column (vertical) or a row, from `lo` to `hi` inclusive, in
// column `at` (vertical) or row `at`.
struct MeasureSpan {
    bool vertical = false;
    int lo = 0;
    int hi = 0;
    int at = 0;

    int length() const { return hi - lo + 1; }
    bool operator==(const MeasureSpan&) const = default;
};

// A measurement on screen: a span, or a box (an outer size found under the pointer, or a pinned
// selection).
struct MeasureMark {
    enum class Kind { span, box };
    Kind kind = Kind::span;
    MeasureSpan span;
    QRectF box;
    bool outer = false;

    static MeasureMark ofSpan(const MeasureSpan& span) { return { Kind::span, span, {}, false }; }
    static MeasureMark ofBox(const QRectF& box, bool outer) { return { Kind::box, {}, box, outer }; }
    bool operator==(const MeasureMark&) const = default;
};

// A guide line: vertical at an x position, or horizontal at a y position.
struct GuideLine {
    bool vertical = true;
    double pos = 0;

    bool operator==(const GuideLine&) const = default;
};
