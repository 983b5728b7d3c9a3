#pragma once

#include "KivFloat/InspectorView/Measure.h"
#include "KivFloat/PixelBuffer.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The rules of one inspector window, apart from any widget: what the pointer, the mouse buttons
// and the keys do to the measurements over one frozen screen. The view feeds it events in view
// points (origin top-left, y down) and carries out the effects it answers (redraw, copy a colour,
// stop the inspection…). Measurements are kept in pixels of the frozen image. Main thread.
class InspectorState {
public:
    // `viewSize` is the screen in points; the pixels per point follow from the image's width.
    InspectorState(const QImage& image, const QSizeF& viewSize);
    // With the image's pixel copy made beforehand (PixelBuffer::fromImage(image)).
    InspectorState(const QImage& image, const QSizeF& viewSize, std::optional<PixelBuffer> buffer);

    enum class CopyKind { pixel, text, average };
    struct ColorCopy {
        RGBColor color;
        CopyKind kind = CopyKind::pixel;
    };
    // What the view does after an input.
    struct Effect {
        bool redisplay = false;
        bool stop = false;
        // Switch every label between points and pixels ("measure.usePixels").
        bool flipUnits = false;
        bool toggleLoupe = false;
        // The key is not the inspector's.
        bool passOn = false;
        // A same-colour region larger than the limit was refused.
        bool regionTooLarge = false;
        std::optional<ColorCopy> copy;
    };

    // The state of the left button.
    struct Drag {
        enum class Kind { none, pending, area, guide };
        Kind kind = Kind::none;
        QPointF origin; // pixels, not clamped (pending, area)
        int guide = -1;
    };

    // The pixel under a view point, clamped into the image.
    QPoint pixel(const QPointF& point) const;

    // Follows the pointer: inside the view it is kept and the live measurement recomputed
    // (true); outside, the pointer and the live marks go (false).
    bool updatePointer(const QPointF& point, bool shift);
    // Whether there was a pointer to clear.
    bool clearPointer();
    // The measurement at the pointer: the outer box while Shift is held (when one is found),
    // else the spans of the chosen axis.
    void updateLive(bool shift);

    Effect mouseDown(const QPointF& point, bool command);
    // The drag rules only; the view follows the pointer afterwards.
    Effect mouseDragged(const QPointF& point);
    Effect mouseUp(const QPointF& point, bool shift);
    Effect rightMouseDown();
    // `key` is a Qt::Key; Ctrl stands for the command key, Alt for option.
    Effect keyDown(int key, Qt::KeyboardModifiers modifiers);

    // The last mark, else the last guide.
    void removeLast();
    // Moves the selection by (dx, dy) pixels (10 × with Shift), or with `command` resizes it.
    void nudge(int dx, int dy, bool command, bool shift);

    static constexpr int tolerance = 8;
    static constexpr qint64 maxRegionPixels = 2'500'000;
    static constexpr int maxBorder = 6;

    const QImage image;
    const std::optional<PixelBuffer> buffer;
    // Image pixels per view point.
    const double sx;
    const QSizeF viewSize;

    std::optional<QPointF> pointer;
    MeasureAxis axis = MeasureAxis::both;
    QList<MeasureMark> live;
    QList<MeasureMark> marks;
    std::optional<QRectF> selection;
    QList<GuideLine> guides;
    // Where the last painting put the label pills and the exit hint (view points).
    QList<QRectF> labelHits;
    QRectF exitHit;
    Drag drag;

    struct OuterCache {
        int x = 0;
        int y = 0;
        std::optional<QRect> rect;
    };
    std::optional<OuterCache> outerCache;

private:
    std::optional<ColorCopy> pointColor(bool shifted) const;
    std::optional<ColorCopy> selectionOrPointColor() const;
    QRectF imageRect() const { return QRectF(0, 0, image.width(), image.height()); }
    // `rect` grown (positive) or shrunk on every side, kept when the result is under a pixel.
    void resizeSelection(double by);
};
