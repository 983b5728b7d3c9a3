#pragma once

#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>

#include <optional>

class InspectorState;
class QPainter;

// How an inspector view paints its state over the frozen screen: the veil, guides, pinned and
// live measurements with their label pills, the selection, the flash and the exit hint. The labels
// that follow the pointer (live measurements, the selection, the flash) take the first of their
// places that keeps clear of the card, the exit hint, the pinned labels and each other; a live
// measurement that is already pinned is drawn once. Painting
// records where the pills and the exit hint went (the state's labelHits and exitHit), which the
// mouse handling reads. Main thread.
namespace InspectorDrawing {

struct Context {
    // The message shown next to the pointer, if any.
    std::optional<QString> flash;
    // The room the desktop's panels take at the top of this screen (points).
    double topInset = 0;
    // Where the colour readout card stands (points), if shown: the labels that follow the pointer
    // keep clear of it.
    std::optional<QRectF> card;
};

void paint(QPainter& painter, InspectorState& state, const Context& context);

// A pill of `size` wished at `origin`, moved inside the view with 4 points to spare on every side.
QRectF clampPill(const QPointF& origin, const QSizeF& size, const QSizeF& view);

// What the live measurement and the flash cover on screen (points), shadows included: the part
// of the view to repaint when only they change.
QRegion liveRegion(const InspectorState& state, const Context& context);

// "✕  Esc · Exit" in the current language.
QString exitText();

} // namespace InspectorDrawing
