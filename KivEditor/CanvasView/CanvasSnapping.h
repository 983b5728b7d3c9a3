#pragma once

#include "KivEditor/Annotation.h"
#include "KivKit/Shot/RecognizedLine.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <utility>

// Lining things up on the canvas: a moved group's edges and centre click onto those of the other
// annotations and of the image, and a highlighter swiped over a recognised line becomes a band
// along it. Plain functions over image pixels.
namespace CanvasSnapping {

using Segment = std::pair<QPointF, QPointF>;

// The nearest (offset, target) with |offset| strictly under `threshold`; ties go to the earlier
// moving line, then to the earlier target.
std::optional<std::pair<double, double>> bestSnapOffset(
    const QList<double>& moving, const QList<double>& targets, double threshold);

struct MoveSnap {
    QPointF delta;
    QList<Segment> guides;
};
// The delta to use for moving `moving` (as at the press) by `delta` among `all` (the document's
// annotations now) over an image of `imageSize`; the guides show what it aligned to.
MoveSnap snapMove(const QList<Annotation>& moving, QPointF delta, const QList<Annotation>& all,
    const QSizeF& imageSize, double threshold);

// A roughly horizontal highlighter over a recognised line becomes a straight band along it.
// Whether it did.
bool snapHighlighterToText(Annotation& highlighter, const QList<RecognizedLine>& lines);

} // namespace CanvasSnapping
