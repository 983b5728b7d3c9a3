/*
 * Draws the inspector's layers over a veil and works out, with the same geometry, which area the
 * live parts cover. Shape helpers turn pixel measurements into points by dividing by state.sx and
 * pick a place for the label; draw helpers paint the result and append the label's rect to
 * state.labelHits. Pinned marks and guides keep their first place, while the selection, live marks
 * and flash dodge a growing list of taken rects. That list depends on order, so liveRegion has to
 * add to it in the sequence paint uses.
 */
#include "KivFloat/InspectorView/InspectorDrawing.h"

#include "KivFloat/InspectorView/InspectorState.h"
#include "KivFloat/InspectorView/Measure.h"
#include "KivFloat/Readouts.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace InspectorDrawing {

namespace InspectorDrawingLocal {

// The three label styles: 0 yellow pills, 1 dark pills, 2 blue guide pills.
QFont labelFont(int style)
{
    return Theme::mono(style == 2 ? 11 : 12, Theme::Weight::medium);
}

QColor labelColor(int style)
{
    if (style == 0)
        return Theme::ink();
    return style == 1 ? Theme::snow() : QColor(Qt::white);
}

// A label ready to draw. makePill fills in the text, style, margins and rect; the fill, the shadow
// and a different radius are set afterwards by its callers.
struct Pill {
    QString text;
    int style = 0;
    QRectF rect;
    double marginX = 8;
    double marginY = 4;
    double radius = 6;
    QColor fill;
    bool shadow = false;
};

Pill makePill(const QString& text, int style, const QSizeF& view, double marginX, double marginY,
    const std::function<QPointF(QSizeF)>& wished)
{
    const QFontMetricsF metrics(labelFont(style));
    // Both measures are rounded up before the margins go on, so the text keeps its full width:
    // 50.3 wide with 8-point margins makes 51 + 16 = 67.
    const QSizeF size(
        std::ceil(metrics.horizontalAdvance(text)) + 2 * marginX, std::ceil(metrics.height()) + 2 * marginY);
    Pill pill;
    pill.text = text;
    pill.style = style;
    pill.marginX = marginX;
    pill.marginY = marginY;
    pill.rect = clampPill(wished(size), size, view);
    return pill;
}

// Labels already placed, which a label that follows the pointer keeps clear of.
using Taken = QList<QRectF>;

// The first of the wished places (each clamped into the view) that keeps 2 points clear of every
// taken rect; the first place when none does.
Pill placePill(const QString& text, int style, const QSizeF& view, double marginX, double marginY,
    const QList<std::function<QPointF(QSizeF)>>& wishes, const Taken* taken)
{
    // The size doesn't depend on the place, so the pill is made at the first wish and only its
    // rect is swapped later. wishes must not be empty.
    Pill pill = makePill(text, style, view, marginX, marginY, wishes.first());
    if (!taken)
        return pill;
    for (const auto& wish : wishes) {
        // Clamped before the test, since being pushed back into the view can move a pill onto
        // another label.
        const QRectF rect = clampPill(wish(pill.rect.size()), pill.rect.size(), view);
        // Growing the other rect by 2 gives the spacing: against a label ending at x = 100, one
        // starting at 101 collides and one at 102 is clear, as rects that only touch don't
        // intersect.
        const bool clear = std::none_of(taken->cbegin(), taken->cend(),
            [&](const QRectF& other) { return other.adjusted(-2, -2, 2, 2).intersects(rect); });
        if (clear) {
            pill.rect = rect;
            break;
        }
    }
    return pill;
}

// A pill's shadow reaches about 10 points below and 8 around it.
QRectF withShadow(const QRectF& rect)
{
    // drawPill's widest ring grows by 8 and sits 2 lower, so it reaches 8 sideways, 6 up and 10
    // down; each side gets one point more. The two have to change together.
    return rect.adjusted(-9, -7, 9, 11);
}

void drawPill(QPainter& painter, const Pill& pill)
{
    painter.save();
    if (pill.shadow) {
        for (int ring = 4; ring >= 1; --ring) {
            const double grow = ring * 2.0;
            QPainterPath shade;
            shade.addRoundedRect(pill.rect.translated(0, 2).adjusted(-grow, -grow, grow, grow),
                pill.radius + grow, pill.radius + grow);
            // Alpha climbs from 6 at the widest ring to 25 at the tightest, and the overlap
            // darkens it further near the pill.
            painter.fillPath(shade, QColor(0, 0, 0, int(255 * 0.25 / 4 * (5 - ring) / 2.5)));
        }
    }
    QPainterPath path;
    path.addRoundedRect(pill.rect, pill.radius, pill.radius);
    painter.fillPath(path, pill.fill);
    painter.setFont(labelFont(pill.style));
    painter.setPen(labelColor(pill.style));
    painter.drawText(pill.rect.adjusted(pill.marginX, pill.marginY, -pill.marginX, -pill.marginY),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, pill.text);
    painter.restore();
}

struct SpanShape {
    QLineF bars[2];
    QLineF line;
    Pill pill;
};

SpanShape spanShape(
    const InspectorState& state, const MeasureSpan& span, bool longEnds, const Taken* taken = nullptr)
{
    const double sx = state.sx;
    // lo and hi both belong to the span, hence the + 1: at sx = 2, pixels 10 to 29 run from point
    // 5 to point 15. The + 0.5 on at aims for the middle of that pixel, so 7 becomes 3.75.
    const double start = span.lo / sx;
    const double end = (span.hi + 1) / sx;
    const double line = (span.at + 0.5) / sx;
    const double e = longEnds ? 80 : 10;
    SpanShape shape;
    if (span.vertical) {
        // The end bars sit half a point inside the span, so their 1-point strokes don't reach past
        // the measured ends.
        shape.bars[0] = QLineF(line - e, start + 0.5, line + e, start + 0.5);
        shape.bars[1] = QLineF(line - e, end - 0.5, line + e, end - 0.5);
        shape.line = QLineF(line, start, line, end);
    } else {
        shape.bars[0] = QLineF(start + 0.5, line - e, start + 0.5, line + e);
        shape.bars[1] = QLineF(end - 0.5, line - e, end - 0.5, line + e);
        shape.line = QLineF(start, line, end, line);
    }
    // Beside the line: right of a vertical one or above a horizontal one, else the other side.
    const double middle = (start + end) / 2;
    shape.pill = placePill(readoutLength(span.length(), sx), 0, state.viewSize, 8, 4,
        { [&](QSizeF size) {
             return span.vertical ? QPointF(line + 15, middle - size.height() / 2)
                                  : QPointF(middle - size.width() / 2, line - size.height() - 8);
         },
            [&](QSizeF size) {
                return span.vertical ? QPointF(line - 15 - size.width(), middle - size.height() / 2)
                                     : QPointF(middle - size.width() / 2, line + 8);
            } },
        taken);
    shape.pill.fill = Theme::sun();
    shape.pill.shadow = true;
    return shape;
}

// The bars, the line and the pill, each with room for antialiasing.
QRegion spanRegion(const SpanShape& shape)
{
    QRegion region;
    // A straight line has no thickness as a rect; the 2-point margin turns it into an area, and
    // toAlignedRect rounds that outwards.
    for (const QLineF& piece : { shape.bars[0], shape.bars[1], shape.line })
        region += QRectF(piece.p1(), piece.p2()).normalized().adjusted(-2, -2, 2, 2).toAlignedRect();
    return region + withShadow(shape.pill.rect).toAlignedRect();
}

void drawSpan(
    QPainter& painter, InspectorState& state, const MeasureSpan& span, bool longEnds, Taken* taken = nullptr)
{
    const SpanShape shape = spanShape(state, span, longEnds, taken);
    // Passed only for labels that follow the pointer. Pinned ones are in the list already, from
    // fixedLabels.
    if (taken)
        *taken << shape.pill.rect;
    painter.save();
    // Horizontal and vertical lines stay sharp without antialiasing, and the flat caps below stop
    // them from running past their end points.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Theme::accent(), 1, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(shape.bars[0]);
    painter.drawLine(shape.bars[1]);
    pen.setWidthF(2);
    painter.setPen(pen);
    painter.drawLine(shape.line);
    painter.restore();
    drawPill(painter, shape.pill);
    state.labelHits << shape.pill.rect;
}

struct BoxShape {
    QRectF rect; // points
    Pill pill;
};

BoxShape boxShape(const InspectorState& state, const QRectF& pixels, bool outer, bool selection,
    const Taken* taken = nullptr)
{
    BoxShape shape;
    const double sx = state.sx;
    // Pixels to points: at sx = 2, a box at (20, 40) sized 200 by 100 becomes (10, 20) and 100 by
    // 50. The label text is built from the pixel size instead.
    shape.rect = QRectF(pixels.x() / sx, pixels.y() / sx, pixels.width() / sx, pixels.height() / sx);
    const int style = (outer || selection) ? 1 : 0;
    const QString text = readoutSize(int(std::lround(pixels.width())), int(std::lround(pixels.height())), sx);
    // Under the box's left corner, else over it, else under or over its right corner.
    const QRectF box = shape.rect;
    shape.pill = placePill(text, style, state.viewSize, 8, 4,
        { [&](QSizeF) { return QPointF(box.left(), box.bottom() + 4); },
            [&](QSizeF size) { return QPointF(box.left(), box.top() - size.height() - 4); },
            [&](QSizeF size) { return QPointF(box.right() - size.width(), box.bottom() + 4); },
            [&](QSizeF size) { return QPointF(box.right() - size.width(), box.top() - size.height() - 4); } },
        taken);
    shape.pill.fill = style == 1 ? Theme::night() : Theme::sun();
    shape.pill.shadow = style == 0;
    return shape;
}

void drawBox(
    QPainter& painter, InspectorState& state, const QRectF& pixels, bool outer, Taken* taken = nullptr)
{
    const BoxShape shape = boxShape(state, pixels, outer, false, taken);
    if (taken)
        *taken << shape.pill.rect;
    painter.save();
    QPen pen(Theme::accent(), 1.5);
    if (outer) {
        // Dash lengths count in pen widths: 5 on, 3 off.
        pen.setDashPattern({ 5 / 1.5, 3 / 1.5 });
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 1.5-point pen, so the whole stroke falls inside the box.
    painter.drawRect(shape.rect.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.restore();
    drawPill(painter, shape.pill);
    state.labelHits << shape.pill.rect;
}

// taken is dereferenced without a test here, so unlike in drawBox it is required.
void drawSelection(QPainter& painter, InspectorState& state, const QRectF& pixels, Taken* taken)
{
    const BoxShape shape = boxShape(state, pixels, false, true, taken);
    *taken << shape.pill.rect;
    painter.save();
    QColor wash = Theme::accent();
    wash.setAlphaF(0.08);
    painter.fillRect(shape.rect, wash);
    painter.setPen(QPen(Theme::accent(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shape.rect.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.restore();
    drawPill(painter, shape.pill);
    state.labelHits << shape.pill.rect;
}

Pill guidePill(const InspectorState& state, const GuideLine& guide)
{
    const double sx = state.sx;
    const double p = (guide.pos + 0.5) / sx;
    // Takes the first guide of the given direction in list order; further ones have no effect on
    // where labels go.
    const auto firstOf = [&](bool vertical) -> std::optional<double> {
        for (const GuideLine& other : state.guides) {
            if (other.vertical == vertical)
                return (other.pos + 0.5) / sx;
        }
        return std::nullopt;
    };
    const QString text = QString::fromLatin1(guide.vertical ? "x " : "y ") + readoutCoordinate(guide.pos, sx);
    Pill pill = makePill(text, 2, state.viewSize, 6, 2, [&](QSizeF size) {
        // Just below the first horizontal guide, or 40 points down when there is none. A guide at
        // pixel 199 with sx = 2 lies at 99.75, which puts the label at 105.75.
        if (guide.vertical) {
            const std::optional<double> horizontal = firstOf(false);
            return QPointF(p - size.width() / 2, horizontal ? *horizontal + 6 : 40);
        }
        const std::optional<double> vertical = firstOf(true);
        return QPointF(vertical ? *vertical + 6 : 8, p - size.height() - 4);
    });
    pill.radius = 4;
    pill.fill = Theme::blue();
    return pill;
}

void drawGuide(QPainter& painter, InspectorState& state, const GuideLine& guide)
{
    const double p = (guide.pos + 0.5) / state.sx;
    painter.save();
    QColor blue = Theme::blue();
    blue.setAlphaF(0.9);
    painter.setPen(QPen(blue, 1));
    if (guide.vertical)
        painter.drawLine(QPointF(p, 0), QPointF(p, state.viewSize.height()));
    else
        painter.drawLine(QPointF(0, p), QPointF(state.viewSize.width(), p));
    painter.restore();
    const Pill pill = guidePill(state, guide);
    drawPill(painter, pill);
    state.labelHits << pill.rect;
}

std::optional<Pill> flashPill(const InspectorState& state, const Context& context, const Taken* taken)
{
    if (!context.flash || !state.pointer)
        return std::nullopt;
    const QPointF at = *state.pointer;
    // Tried in turn: up right, up left, higher up right, then down left of the pointer.
    Pill pill = placePill(*context.flash, 0, state.viewSize, 8, 4,
        { [&](QSizeF) { return at + QPointF(24, -34); },
            [&](QSizeF size) { return at + QPointF(-24 - size.width(), -34); },
            [&](QSizeF size) { return at + QPointF(24, -34 - size.height() - 12); },
            [&](QSizeF size) { return at + QPointF(-24 - size.width(), 12); } },
        taken);
    pill.fill = Theme::sun();
    pill.shadow = true;
    return pill;
}

Pill exitPill(const InspectorState& state, const Context& context)
{
    const QString text = exitText();
    const QFontMetricsF metrics(labelFont(1));
    Pill pill = makePill(text, 1, state.viewSize, 8, 4, [&](QSizeF) {
        // Repeats makePill's width sum (16 is two 8-point margins) to centre the pill; rounding
        // starts it on a whole point.
        const double width = std::ceil(metrics.horizontalAdvance(text)) + 16;
        return QPointF(std::round((state.viewSize.width() - width) / 2), context.topInset + 10);
    });
    pill.fill = Theme::night();
    return pill;
}

// The live measurements that are not pinned already (a clicked span stays where it was).
QList<MeasureMark> unpinnedLive(const InspectorState& state)
{
    QList<MeasureMark> live;
    for (const MeasureMark& mark : state.live) {
        if (!state.marks.contains(mark))
            live << mark;
    }
    return live;
}

// What the labels that follow the pointer keep clear of: the card, the exit hint, the guides'
// and the pinned measurements' labels.
Taken fixedLabels(const InspectorState& state, const Context& context)
{
    Taken taken;
    if (context.card)
        taken << *context.card;
    taken << exitPill(state, context).rect;
    // Placed with no taken list, so pinned labels land on their first wish here and again when
    // paint draws them. If the two differed, live labels would avoid the wrong spots.
    for (const MeasureMark& mark : state.marks)
        taken << (mark.kind == MeasureMark::Kind::span
                ? spanShape(state, mark.span, true).pill.rect
                : boxShape(state, mark.box, mark.outer, false).pill.rect);
    for (const GuideLine& guide : state.guides)
        taken << guidePill(state, guide).rect;
    return taken;
}

} // namespace InspectorDrawingLocal

QString exitText()
{
    return Lang::pick(QStringLiteral("✕  Esc · Exit"), QStringLiteral("✕  Esc · Thoát"));
}

QRectF clampPill(const QPointF& origin, const QSizeF& size, const QSizeF& view)
{
    // The lower limit is applied first and the upper one last. In a view 1000 wide, an 80-wide
    // pill wished at 960 goes to 916 and one at -10 goes to 4; a pill too wide for the view keeps
    // its right margin and runs over on the left.
    const double x = std::min(std::max(origin.x(), 4.0), view.width() - size.width() - 4);
    const double y = std::min(std::max(origin.y(), 4.0), view.height() - size.height() - 4);
    return QRectF(QPointF(x, y), size);
}

void paint(QPainter& painter, InspectorState& state, const Context& context)
{
    using namespace InspectorDrawingLocal;
    // The draw helpers only append, so the rects of the previous paint have to go first.
    state.labelHits.clear();
    QColor veil = Theme::night();
    veil.setAlphaF(0.28);
    painter.fillRect(QRectF(QPointF(0, 0), state.viewSize), veil);
    painter.setRenderHint(QPainter::Antialiasing);
    // Gathered before any label is drawn, since the moving ones must avoid the exit hint too,
    // which is painted last.
    Taken taken = fixedLabels(state, context);
    for (const GuideLine& guide : state.guides)
        drawGuide(painter, state, guide);
    for (const MeasureMark& mark : state.marks) {
        if (mark.kind == MeasureMark::Kind::span)
            drawSpan(painter, state, mark.span, true);
        else
            drawBox(painter, state, mark.box, mark.outer);
    }
    // The selection picks its place first, then the live marks, then the flash; the first two add
    // their rects for those that follow.
    if (state.selection)
        drawSelection(painter, state, *state.selection, &taken);
    for (const MeasureMark& mark : unpinnedLive(state)) {
        if (mark.kind == MeasureMark::Kind::span)
            drawSpan(painter, state, mark.span, state.axis != MeasureAxis::both, &taken);
        else
            drawBox(painter, state, mark.box, mark.outer, &taken);
    }
    // Painted without an entry in labelHits, so the flash leaves no hit rect.
    if (const std::optional<Pill> flash = flashPill(state, context, &taken))
        drawPill(painter, *flash);
    const Pill exit = exitPill(state, context);
    drawPill(painter, exit);
    state.exitHit = exit.rect;
}

QRegion liveRegion(const InspectorState& state, const Context& context)
{
    using namespace InspectorDrawingLocal;
    // The same places as painting gives them.
    Taken taken = fixedLabels(state, context);
    // The selection isn't part of the region, yet its label has to be counted: without it the live
    // labels could be placed elsewhere than paint puts them, and the repaint would miss them.
    if (state.selection)
        taken << boxShape(state, *state.selection, false, true, &taken).pill.rect;
    QRegion region;
    for (const MeasureMark& mark : unpinnedLive(state)) {
        if (mark.kind == MeasureMark::Kind::span) {
            const SpanShape shape = spanShape(state, mark.span, state.axis != MeasureAxis::both, &taken);
            region += spanRegion(shape);
            taken << shape.pill.rect;
        } else {
            const BoxShape shape = boxShape(state, mark.box, mark.outer, false, &taken);
            // The whole box counts, with 2 points around it for antialiasing.
            region += shape.rect.adjusted(-2, -2, 2, 2).toAlignedRect();
            region += withShadow(shape.pill.rect).toAlignedRect();
            taken << shape.pill.rect;
        }
    }
    if (const std::optional<Pill> flash = flashPill(state, context, &taken))
        region += withShadow(flash->rect).toAlignedRect();
    return region;
}

} // namespace InspectorDrawing
