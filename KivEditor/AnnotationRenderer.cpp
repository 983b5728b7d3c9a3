#include "AnnotationRenderer.h"

#include "KivEditor/EffectCache.h"
#include "KivEditor/RenderBands.h"
#include "KivEditor/SRGBColorSpace.h"
#include "KivEditor/ShadowLayer.h"
#include "Platform/LargeImage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace AnnotationRendererLocal {

// A copy of part of what the bitmap holds so far (the painter is paused for it); the copy's
// offset says where it lies in the bitmap.
QImage snapshot(QPainter& painter, QImage& canvas, const QRect& area)
{
    painter.end();
    QImage copy = area == canvas.rect() ? LargeImage::premultipliedCopy(canvas) : canvas.copy(area);
    copy.setOffset(area.topLeft());
    painter.begin(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    return copy;
}

// The part of the image the magnifiers show: the squares around their source circles.
QRect magnifiedArea(const QList<Annotation>& annotations, const QRect& bounds)
{
    QRect area;
    for (const Annotation& a : annotations) {
        if (a.kind != AnnotationKind::magnifier)
            continue;
        const QRectF r = a.rect.normalized();
        const double radius = std::max(r.width(), r.height()) / 2;
        area |= QRectF(r.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)).toAlignedRect();
    }
    return area & bounds;
}

// Opaque or premultiplied 32-bit pixels in a colour space of their own: what a render would copy
// them into unchanged.
bool rendersAsItself(const QImage& base)
{
    const QImage::Format format = base.format();
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        || !base.colorSpace().isValid() || base.devicePixelRatio() != 1)
        return false;
    if (format == QImage::Format_ARGB32_Premultiplied)
        return true;
    // The unused byte of RGB32 is 0xff by Qt's rule, but not in every foreign buffer (a copy sets
    // it); reading it is quicker than copying.
    for (int y = 0; y < base.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        if (!std::all_of(line, line + base.width(), [](QRgb p) { return qAlpha(p) == 255; }))
            return false;
    }
    return true;
}

} // namespace AnnotationRendererLocal

QImage AnnotationRenderer::renderImage(
    const QImage& base, const QList<Annotation>& annotations, const RenderOptions& options)
{
    return renderImage(base, annotations, options, nullptr);
}

QImage AnnotationRenderer::renderImage(
    const QImage& base, const QList<Annotation>& annotations, const RenderOptions& options, QImage* stage)
{
    using namespace AnnotationRendererLocal;
    if (base.width() <= 0 || base.height() <= 0)
        return base;
    // With nothing to draw, a base already in a render's form is its own render: the editor keeps
    // a render of every document it shows, and a copy held a 16000² picture twice (2 GB).
    if (annotations.isEmpty() && rendersAsItself(base)) {
        if (stage)
            *stage = base;
        return base;
    }
    // A shot handed on without its annotations could show what a pixelate or a box was there to
    // hide, so a render that cannot be made is a null image for the caller to report.
    QImage canvas = LargeImage::premultipliedCopy(base);
    if (canvas.isNull())
        return annotations.isEmpty() ? base : QImage();
    canvas.setColorSpace(bitmapColorSpace(base));

    const bool hasLayers = options.showOverlays
        && std::any_of(annotations.begin(), annotations.end(),
            [](const Annotation& a) { return a.kind == AnnotationKind::image; });
    const bool hasEffects = std::any_of(
        annotations.begin(), annotations.end(), [](const Annotation& a) { return isEffect(a.kind); });
    if (hasLayers || hasEffects) {
        QPainter painter(&canvas);
        if (!painter.isActive())
            return {};
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        drawLayers(annotations, painter, options);
        if (hasEffects) {
            // Tiles come from what the bitmap held before any effect: the base and the pasted images.
            EffectCache cache(hasLayers ? snapshot(painter, canvas, canvas.rect()) : base);
            drawEffects(annotations, painter, cache, {});
        }
    }
    if (stage) {
        *stage = hasLayers || hasEffects ? LargeImage::premultipliedCopy(canvas) : base;
        if (stage->isNull())
            return {};
    }

    // The magnifier shows the base, the pasted images and the effects, but not the spotlight or
    // any annotation drawn after it.
    const std::optional<QImage> magnifierSource = magnifierSourceOf(annotations, canvas, canvas);
    // Only what may reach the image is drawn, and in each band only what may reach the band.
    const std::vector<Drawable> drawables = drawablesIn(annotations, options, QRectF(canvas.rect()));
    const QImage* magnified = magnifierSource ? &*magnifierSource : nullptr;
    const int width = canvas.width();
    const int height = canvas.height();
    const bool painted
        = RenderBands::paint(canvas, options.bands > 0 ? options.bands : RenderBands::count(canvas.size()),
            [&](QPainter& painter, const QRect& band) {
                drawSpotlight(annotations, painter, width, height);
                for (const Drawable& d : drawables) {
                    if (d.bounds.intersects(QRectF(band)))
                        draw(*d.annotation, painter, options, magnified);
                }
            });
    return painted || annotations.isEmpty() ? canvas : QImage();
}

bool AnnotationRenderer::isDrawable(AnnotationKind kind)
{
    return !isEffect(kind) && kind != AnnotationKind::spotlight && kind != AnnotationKind::image;
}

std::optional<QImage> AnnotationRenderer::magnifierSourceOf(
    const QList<Annotation>& annotations, const QImage& stage, const QImage& canvas)
{
    using namespace AnnotationRendererLocal;
    const QRect area = magnifiedArea(annotations, stage.rect());
    if (area.isEmpty())
        return std::nullopt;
    // The stage may still be the base in its own format: converted as the render's bitmap was.
    QImage source = stage.format() == QImage::Format_ARGB32_Premultiplied
        ? stage.copy(area)
        : LargeImage::premultipliedCopy(stage.copy(area));
    source.setColorSpace(canvas.colorSpace());
    source.setOffset(area.topLeft());
    return source;
}

void AnnotationRenderer::draw(const Annotation& annotation, QPainter& painter, const RenderOptions& options,
    const QImage* magnifierSource)
{
    using namespace AnnotationRendererLocal;
    if (!isDrawable(annotation.kind))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    std::optional<TextPlan> text;
    if (annotation.kind == AnnotationKind::text)
        text = planText(annotation, options);
    const TextPlan* plan = text ? &*text : nullptr;
    if (const auto shadow = shadowFor(annotation, options)) {
        ShadowLayer::draw(painter, paintBounds(annotation, options, plan), *shadow, [&](QPainter& layer) {
            layer.setRenderHint(QPainter::Antialiasing, true);
            drawPart(annotation, layer, options, magnifierSource, plan, true);
        });
    } else {
        drawPart(annotation, painter, options, magnifierSource, plan, true);
    }
    drawPart(annotation, painter, options, magnifierSource, plan, false);
    painter.restore();
}

void AnnotationRenderer::drawPart(const Annotation& a, QPainter& painter, const RenderOptions& options,
    const QImage* magnifierSource, const TextPlan* text, bool shadowed)
{
    const double width = a.effectiveWidth();
    const QColor stroke = strokeColor(a);
    switch (a.kind) {
    case AnnotationKind::text:
        drawText(a, painter, *text, shadowed);
        return;
    case AnnotationKind::counter:
        drawCounter(a, painter, shadowed);
        return;
    case AnnotationKind::magnifier:
        drawMagnifier(a, painter, options, magnifierSource, shadowed);
        return;
    default:
        break;
    }
    if (!shadowed)
        return;
    if (a.kind == AnnotationKind::measure) {
        drawMeasure(a, painter, options);
        return;
    }
    if (a.kind == AnnotationKind::highlighter) {
        // Whatever the colour's alpha and the opacity: half strength, multiplied.
        QColor half = a.color.color();
        half.setAlphaF(0.5f);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        strokeSteady(painter, strokePath(a, width, options.pointScale),
            strokePen(half, a.width, a.points.size() == 2 ? Qt::FlatCap : Qt::RoundCap));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }

    // The contrast outline first, under the stroke, in the same layer.
    for (const bool outlinePass : { true, false }) {
        if (outlinePass && !a.hasOutline())
            continue;
        const double outline = outlinePass ? a.outlineWidth(options.pointScale) : 0;
        const QColor color = outlinePass ? outlineColor(a) : stroke;
        const QPen pen = strokePen(color, 2 * outline + width);
        switch (a.kind) {
        case AnnotationKind::arrow:
            painter.setPen(pen);
            painter.setBrush(color);
            drawArrow(a, painter, width, outline);
            break;
        case AnnotationKind::line:
            strokeSteady(painter, linePath(a, width), pen);
            break;
        case AnnotationKind::pen:
            strokeSteady(painter, strokePath(a, width, options.pointScale), pen);
            break;
        case AnnotationKind::rect:
        case AnnotationKind::ellipse: {
            const QPainterPath path = shapePath(a, width);
            if (!outlinePass && a.fill > 0.01) {
                QColor fill = stroke;
                fill.setAlphaF(float(std::clamp(a.fill * a.opacity, 0.0, 1.0)));
                painter.fillPath(path, fill);
            }
            strokeSteady(painter, path, pen);
            break;
        }
        default:
            break;
        }
    }
}

void AnnotationRenderer::drawLayers(
    const QList<Annotation>& annotations, QPainter& painter, const RenderOptions& options)
{
    if (!options.showOverlays)
        return;
    for (const Annotation& a : annotations) {
        if (a.kind != AnnotationKind::image || !a.imageID)
            continue;
        const auto found = options.images.constFind(*a.imageID);
        if (found == options.images.constEnd() || found->isNull())
            continue;
        painter.save();
        painter.setOpacity(painter.opacity() * std::clamp(a.opacity, 0.0, 1.0));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(a.rect.normalized(), *found);
        painter.restore();
    }
}

double AnnotationRenderer::luminance(const RGBA& c)
{
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

QColor AnnotationRenderer::strokeColor(const Annotation& a)
{
    QColor color = a.color.color();
    color.setAlphaF(float(std::clamp(a.color.a * a.opacity, 0.0, 1.0)));
    return color;
}

QColor AnnotationRenderer::outlineColor(const Annotation& a)
{
    const double alpha = std::clamp(a.color.a * a.opacity, 0.0, 1.0);
    if (luminance(a.color) > 0.55)
        return QColor::fromRgbF(0.05f, 0.07f, 0.13f, float(0.9 * alpha));
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

void AnnotationRenderer::strokeSteady(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    // Qt strokes a straight flat-capped line, and any line a device pixel wide or thinner, by
    // stepping along it from where the device or the clip begins, so a render cut into bands
    // would draw it a level apart from band to band; so would a shadow's coarse mask, which is
    // cut around what each band shows. Its filled outline is cut alike everywhere.
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    if (pen.capStyle() == Qt::RoundCap && pen.widthF() * scale > 1) {
        painter.strokePath(path, pen);
        return;
    }
    QPainterPathStroker stroker(pen);
    painter.fillPath(stroker.createStroke(path), pen.brush());
}

QPen AnnotationRenderer::strokePen(const QColor& color, double width, Qt::PenCapStyle cap)
{
    QPen pen(color, width, Qt::SolidLine, cap, Qt::RoundJoin);
    return pen;
}
