// Text boxes and speech bubbles, counters and measure labels.
#include "AnnotationRenderer.h"

#include "KivKit/UI/Theme.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace AnnotationRendererTextLocal {

// The fill is a number used as a switch: above 0.5 the text sits in a bubble.
bool isBubble(const Annotation& a)
{
    return a.fill > 0.5;
}

// Rounding to the nearest integer, halves away from zero.
long long rounded(double value)
{
    return std::llround(value);
}

} // namespace AnnotationRendererTextLocal

// Both measuring and drawing take their fonts here, so a change to the font moves boxes and glyphs
// together.
QFont AnnotationRenderer::annotationFont(double size, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? Theme::nsMonoFont(size, weight) : Theme::nsUIFont(size, weight);
    // Unhinted outlines and design metrics: the same advances at every zoom, on every thread and
    // platform plugin, so a box measured once fits the text wherever it is drawn.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// In a bubble the annotation's colour belongs to the bubble, so the text takes ink or white,
// whichever suits that colour's luminance. Plain text wears the colour itself, with its alpha held
// within 0 to 1.
AnnotationRenderer::TextAttributes AnnotationRenderer::textAttributes(const Annotation& a)
{
    TextAttributes attributes;
    attributes.font = annotationFont(a.fontSize, Theme::Weight::semibold);
    if (AnnotationRendererTextLocal::isBubble(a)) {
        attributes.color = luminance(a.color) > 0.62 ? Theme::nsInk() : QColor(Qt::white);
    } else {
        attributes.color = a.color.color();
        attributes.color.setAlphaF(float(std::clamp(a.color.a, 0.0, 1.0)));
    }
    return attributes;
}

// The margins added here are the ones planText takes off again, so the two must change together.
// Plain text 97.3 wide becomes 98 + 2 + 4 = 104, and planText then hands the layout 102, enough
// that the lines break no earlier than they did when measured.
QSizeF AnnotationRenderer::textSize(const Annotation& a)
{
    // An empty text measures as "Aa" so a new box has a line's height; a trailing line break
    // counts as a line of its own.
    const QString text = a.text.isEmpty() ? QStringLiteral("Aa") : a.text;
    // Lines wrap at 40 times the font size, so at size 20 a box stops widening at about 800 and
    // grows downwards.
    const std::shared_ptr<const TextBlock> block
        = TextBlock::shared(text, textAttributes(a).font, 40 * a.fontSize);
    const bool bubble = AnnotationRendererTextLocal::isBubble(a);
    return QSizeF(std::ceil(block->size().width()) + 2 + (bubble ? 1.1 * a.fontSize : 4),
        std::ceil(block->size().height()) + (bubble ? 0.72 * a.fontSize : 2));
}

// While the text is being edited the plan has no block, so drawText leaves the words out but still
// paints the bubble. Users of the plan must test the block before using it.
AnnotationRenderer::TextPlan AnnotationRenderer::planText(const Annotation& a, const RenderOptions& options)
{
    TextPlan plan;
    plan.bubble = AnnotationRendererTextLocal::isBubble(a);
    plan.editing = options.editingTextID && *options.editingTextID == a.id;
    const double dx = plan.bubble ? 0.55 * a.fontSize : 2;
    const double dy = plan.bubble ? 0.36 * a.fontSize : 1;
    const QRectF r = a.rect.normalized();
    // The text area is one pixel wider on each side than the margins alone would leave, which
    // gives the wrapping some slack.
    plan.textRect = r.adjusted(dx - 1, dy, 1 - dx, -dy);
    if (!plan.editing) {
        const TextAttributes attributes = textAttributes(a);
        plan.block = TextBlock::shared(a.text, attributes.font, plan.textRect.width());
        plan.color = attributes.color;
    }
    return plan;
}

// The tail is a separate path and stays empty when the tip lies inside the box or within 2 pixels
// of it.
std::pair<QPainterPath, QPainterPath> AnnotationRenderer::bubblePaths(const Annotation& a)
{
    const QRectF r = a.rect.normalized();
    const double fs = a.fontSize;
    const double radius = std::max(0.0, std::min(r.height() / 2, 0.35 * fs));
    QPainterPath body;
    body.addRoundedRect(r, radius, radius);

    const QPointF tip = a.tailPoint();
    QPainterPath tail;
    if (r.adjusted(-2, -2, 2, 2).contains(tip))
        return { body, tail };
    // How far the tip lies outside the box along each axis, 0 when it is within the box's span.
    const double dx = tip.x() < r.left() ? r.left() - tip.x() : tip.x() > r.right() ? tip.x() - r.right() : 0;
    const double dy = tip.y() < r.top() ? r.top() - tip.y() : tip.y() > r.bottom() ? tip.y() - r.bottom() : 0;
    // The tail leaves by the side the tip overshoots most, and a tie goes to left or right. For a
    // box of 100 × 40 at the origin, a tip at (130, 50) overshoots by 30 and 10, so the tail
    // starts on the right.
    if (dx >= dy) {
        // On the left or right side.
        const double baseX = tip.x() < r.left() ? r.left() + 1 : r.right() - 1;
        const double w = std::min(0.42 * fs, (r.height() - radius) / 2);
        // The base follows the tip but is held away from the ends of the side. In that box at font
        // size 20 the radius is 7 and w is 8.4, so a tip at y 50 gives c = 28.8.
        const double c = std::min(std::max(tip.y(), r.top() + radius + w / 2), r.bottom() - radius - w / 2);
        tail.moveTo(baseX, c - w);
        tail.lineTo(tip);
        tail.lineTo(baseX, c + w);
    } else {
        // The base lies a pixel inside the body, as it does on the sides, so that no gap shows
        // between the two fills.
        const double baseY = tip.y() < r.top() ? r.top() + 1 : r.bottom() - 1;
        const double w = std::min(0.42 * fs, (r.width() - 2 * radius) / 2);
        const double c = std::min(std::max(tip.x(), r.left() + radius + w), r.right() - radius - w);
        tail.moveTo(c - w, baseY);
        tail.lineTo(tip);
        tail.lineTo(c + w, baseY);
    }
    tail.closeSubpath();
    return { body, tail };
}

// Meant to be called twice, with shadowed set and then without. Plain text is drawn in the first
// call; a bubble is filled in the first and its text drawn in the second.
void AnnotationRenderer::drawText(const Annotation& a, QPainter& painter, const TextPlan& plan, bool shadowed)
{
    if (plan.bubble && shadowed) {
        // Only the bubble casts the shadow; its text is drawn over it afterwards.
        QColor fill = a.color.color();
        // The bubble's alpha comes from the annotation's opacity and replaces the alpha of its
        // colour.
        fill.setAlphaF(float(std::clamp(a.opacity, 0.0, 1.0)));
        const auto [body, tail] = bubblePaths(a);
        painter.fillPath(body, fill);
        if (!tail.isEmpty())
            painter.fillPath(tail, fill);
        return;
    }
    // Without a bubble the text casts its own shadow; with one it is drawn after the shadow.
    const bool textCastsShadow = !plan.bubble;
    if (shadowed != textCastsShadow || !plan.block)
        return;
    plan.block->draw(painter, plan.textRect.topLeft(), plan.color);
}

void AnnotationRenderer::drawCounter(const Annotation& a, QPainter& painter, bool shadowed)
{
    const QRectF r = a.rect.normalized();
    if (shadowed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(strokeColor(a));
        painter.drawEllipse(r);
        return;
    }
    const QColor color = luminance(a.color) > 0.62 ? Theme::nsInk() : QColor(Qt::white);
    // The digits are half as tall as the counter is wide, so a width of 40 gives size 20. The huge
    // wrap width keeps the number on one line.
    const TextBlock number(
        QString::number(a.number), annotationFont(r.width() * 0.5, Theme::Weight::bold), 1e6);
    number.draw(painter, r.center() - QPointF(number.size().width() / 2, number.size().height() / 2), color);
}

// paintBounds lays out this same string to find how far the label reaches, so the text must depend
// on nothing but the annotation and the options.
QString AnnotationRenderer::measureLabel(const Annotation& a, const RenderOptions& options)
{
    using AnnotationRendererTextLocal::rounded;
    // At point scale 2 a line of 300 pixels reads 150 pt. A scale of zero or less falls back to a
    // factor of 1 instead of dividing by it.
    const double k = options.unitPx || options.pointScale <= 0 ? 1 : 1 / options.pointScale;
    const QString unit = options.unitPx ? QStringLiteral("px") : QStringLiteral("pt");
    const QPointF d = a.p1() - a.p0();
    const double dx = std::abs(d.x());
    const double dy = std::abs(d.y());
    // A nearly straight line gets one length: 200 × 8 has a ratio of 0.04 and reads 200, while 200
    // × 20 shows both sides. The tests against 0.5 come first, so the division never meets a zero.
    const bool diagonal = dx > 0.5 && dy > 0.5 && std::min(dx, dy) / std::max(dx, dy) > 0.05;
    if (diagonal)
        return QStringLiteral("%1 × %2 %3").arg(rounded(dx * k)).arg(rounded(dy * k)).arg(unit);
    return QStringLiteral("%1 %2").arg(rounded(std::hypot(dx, dy) * k)).arg(unit);
}

// The label's font, padding and centring are repeated in paintBounds. Change them in both places,
// or a partial repaint may skip a label that reaches into its area.
void AnnotationRenderer::drawMeasure(const Annotation& a, QPainter& painter, const RenderOptions& options)
{
    const double s = options.pointScale;
    const QPointF start = a.p0();
    const QPointF end = a.p1();
    const QColor sun = Theme::nsSun();
    const double length = QLineF(start, end).length();
    // A line without length still gets its ticks and label, turned as if it were horizontal.
    const QPointF u = length <= 0.0001 ? QPointF(1, 0) : (end - start) / length;
    const QPointF n = QPointF(-u.y(), u.x()) * 5 * s;
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(end);
    for (const QPointF& p : { start, end }) {
        path.moveTo(p - n);
        path.lineTo(p + n);
    }
    // Flat caps end the line and ticks exactly at their points; other caps would add half the
    // pen's width to the measured span.
    strokeSteady(painter, path, strokePen(sun, 1.5 * s, Qt::FlatCap));

    const TextBlock label(
        measureLabel(a, options), annotationFont(11 * s, Theme::Weight::semibold, true), 1e6);
    const QSizeF box = label.size() + QSizeF(10 * s, 4 * s);
    const QPointF middle = (start + end) / 2;
    const QRectF boxRect(middle - QPointF(box.width() / 2, box.height() / 2), box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawRoundedRect(boxRect, 4 * s, 4 * s);
    label.draw(painter, boxRect.center() - QPointF(label.size().width() / 2, label.size().height() / 2),
        Theme::nsInk());
}
