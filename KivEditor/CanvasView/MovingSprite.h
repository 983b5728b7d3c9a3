#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/RenderOptions.h"

#include <QImage>
#include <QPoint>
#include <QTransform>

#include <optional>

class QPainter;

// An annotation being moved, drawn once with its shadow into a picture at device resolution and
// laid down at each step of the move, at the whole device pixel nearest to its place: Qt draws a
// shape shifted by whole device pixels with the same pixels, and a snap that lands between pixels
// shows it less than half a pixel off until the release draws it where it is. Drawing it afresh,
// its shadow's blur above all, was most of a drag step's cost.
class MovingSprite {
public:
    // Draws `original` moved by `delta` (image pixels) through `painter`, whose transform maps
    // image pixels to the view. `source` is what a magnifier shows; magnifiers are drawn afresh.
    void draw(QPainter& painter, const Annotation& original, const QPointF& delta,
        const RenderOptions& options, const QImage* source);
    // Forgets the picture (the move ended).
    void clear() { picture.reset(); }

private:
    struct Picture {
        Annotation original;
        QTransform device;
        RenderOptions options;
        // The picture's top-left corner in device pixels, for the unmoved annotation.
        QPoint origin;
        QImage image;
    };
    static bool sameOptions(const RenderOptions& a, const RenderOptions& b);
    bool fits(const Annotation& original, const QTransform& device, const RenderOptions& options) const;

    std::optional<Picture> picture;
};
