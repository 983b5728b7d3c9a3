// Where each annotation may paint, and the drop shadow that reaches past its shape.
#include "AnnotationRenderer.h"

#include "KivEditor/EffectTiles.h"
#include "KivEditor/ShadowLayer.h"
#include "KivKit/UI/Theme.h"

#include <algorithm>
#include <cmath>

std::optional<ShadowStyle> AnnotationRenderer::shadowFor(const Annotation& a, const RenderOptions& options)
{
    if (!a.shadow || a.kind == AnnotationKind::highlighter || a.kind == AnnotationKind::measure)
        return std::nullopt;
    const double k = options.pointScale * options.deviceScale;
    if (a.kind == AnnotationKind::text || a.kind == AnnotationKind::counter)
        return ShadowStyle { 2 * k, 6 * k, 0.32 };
    return ShadowStyle { 1.5 * k, 4 * k, 0.28 };
}

std::vector<AnnotationRenderer::Drawable> AnnotationRenderer::drawablesIn(
    const QList<Annotation>& annotations, const RenderOptions& options, const QRectF& image)
{
    std::vector<Drawable> drawables;
    for (const Annotation& annotation : annotations) {
        if (!isDrawable(annotation.kind))
            continue;
        const std::optional<QRectF> bounds = drawnBounds(annotation, options);
        if (!bounds || bounds->intersects(image))
            drawables.push_back({ &annotation, bounds.value_or(image) });
    }
    return drawables;
}

std::optional<QRectF> AnnotationRenderer::drawnBounds(const Annotation& a, const RenderOptions& options)
{
    const QRectF r = a.rect.normalized();
    switch (a.kind) {
    case AnnotationKind::spotlight:
        return std::nullopt;
    case AnnotationKind::image:
    case AnnotationKind::solid:
        return r.adjusted(-1, -1, 1, 1);
    case AnnotationKind::textMask:
        return r.adjusted(-2, -2, 2, 2);
    case AnnotationKind::pixelate:
    case AnnotationKind::erase:
        return QRectF(integralRect(r)).adjusted(-1, -1, 1, 1);
    default:
        break;
    }
    std::optional<TextPlan> text;
    if (a.kind == AnnotationKind::text)
        text = planText(a, options);
    QRectF drawn = paintBounds(a, options, text ? &*text : nullptr) | a.bounds();
    double reach = 2;
    if (const auto shadow = shadowFor(a, options)) {
        // The blurred mask spreads by its extent at the mask's coarser step, and the bilinear
        // scale-up by one more step; all in device pixels, which are image pixels × deviceScale.
        const double sigma = std::max(0.0, shadow->blur / 2);
        const int step = std::clamp(int(sigma), 1, 8);
        const double spread = (sigma > 0 ? ShadowLayer::extent(sigma / step) : 0) * step + 2 * step;
        reach += (spread + std::abs(shadow->offsetY)) / std::max(options.deviceScale, 1e-6);
    }
    return drawn.adjusted(-reach, -reach, reach, reach);
}

QRectF AnnotationRenderer::paintBounds(
    const Annotation& a, const RenderOptions& options, const TextPlan* text)
{
    const double width = a.effectiveWidth();
    const double outline = a.hasOutline() ? a.outlineWidth(options.pointScale) : 0;
    const auto grown = [](const QRectF& r, double d) { return r.normalized().adjusted(-d, -d, d, d); };
    switch (a.kind) {
    case AnnotationKind::arrow:
        // The head reaches 0.62 of its length (at most max(10, 3.4 W)) beside the tip.
        return grown(a.frame(), std::max(10.0, 3.4 * width) + 2 * width + 2 * outline + 4);
    case AnnotationKind::text: {
        QRectF r = a.rect.normalized();
        if (text->bubble)
            r |= QRectF(a.tailPoint() - QPointF(1, 1), QSizeF(2, 2));
        if (text->block)
            r |= QRectF(text->textRect.topLeft(), text->block->size());
        return grown(r, 2);
    }
    case AnnotationKind::counter:
        return grown(a.rect, 2);
    case AnnotationKind::measure: {
        // The label's box sits on the middle of the line and may be wider than the line.
        const double s = options.pointScale;
        const TextBlock label(
            measureLabel(a, options), annotationFont(11 * s, Theme::Weight::semibold, true), 1e6);
        const QSizeF box = label.size() + QSizeF(10 * s, 4 * s);
        const QPointF middle = (a.p0() + a.p1()) / 2;
        return grown(a.frame(), 2 * width + 5 * options.pointScale + 4)
            | grown(QRectF(middle - QPointF(box.width() / 2, box.height() / 2), box), 2);
    }
    case AnnotationKind::magnifier:
        return grown(a.bounds(), 2 * options.pointScale + 4);
    default:
        // Strokes, with room for a hand-drawn wobble and the outline.
        return grown(a.frame(), 2 * width + 2 * outline + 4);
    }
}
