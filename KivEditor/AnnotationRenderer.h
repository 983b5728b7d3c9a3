#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/RenderOptions.h"
#include "KivEditor/TextBlock.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSizeF>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

class EffectCache;
struct ShadowStyle;

// The one set of drawing routines behind both the editor canvas and every full-resolution render,
// so that an export is what the canvas shows. Stateless; callable from any thread on any painter
// whose user space is image pixels, y down (the canvas adds its own view transform).
class AnnotationRenderer {
public:
    // The base image with the pasted images, the pixel effects, the spotlight and every other
    // annotation drawn over it, at the base's size (premultiplied 32-bit, the base's colour space).
    // Returns the base itself when it has no pixels, or no annotations and opaque or premultiplied
    // 32-bit pixels with a colour space (its pixels shared, not copied), and a null image when there
    // are annotations but the render cannot be made (no memory for its bitmap): the plain shot is
    // no render.
    static QImage renderImage(
        const QImage& base, const QList<Annotation>& annotations, const RenderOptions& options);
    // The same, also handing out in `stage` the bitmap as it stood before the drawable kinds were
    // drawn: the base with the pasted images and the pixel effects (the base itself when there
    // are none), which repaintRects starts from.
    static QImage renderImage(const QImage& base, const QList<Annotation>& annotations,
        const RenderOptions& options, QImage* stage);

    // Makes each of `rects` of `canvas` what renderImage would give for `annotations`, painting
    // it again from `stage` (the stage of canvas's own render). Holds for a canvas rendered from
    // a list that differs from `annotations` only in drawable kinds whose drawn bounds, before
    // and after, lie inside `rects`, with the same base, images and options. False when a
    // rectangle could not be painted (the canvas is then no render).
    [[nodiscard]] static bool repaintRects(QImage& canvas, const QImage& stage,
        const QList<Annotation>& annotations, const RenderOptions& options, const QList<QRect>& rects);

    // Whether a kind is drawn over the stage by draw (not an effect, a spotlight or an image).
    static bool isDrawable(AnnotationKind kind);

    // One annotation of a drawable kind (arrow, line, rect, ellipse, pen, highlighter, text,
    // counter, magnifier, measure) with its shadow and outline; the painter's state is kept.
    // Effect, spotlight and image annotations draw nothing here. A magnifier shows
    // `magnifierSource`, which may be a piece of the image placed at its offset().
    static void draw(const Annotation& annotation, QPainter& painter, const RenderOptions& options,
        const QImage* magnifierSource = nullptr);

    // Every image annotation whose image is in `options.images` (only when overlays are shown).
    static void drawLayers(
        const QList<Annotation>& annotations, QPainter& painter, const RenderOptions& options);

    // The pixel effects in document order, tiles from `cache`: pixelate and erase tiles first,
    // then the covering boxes (text masks, solid boxes) over them, so a cover is never undone by a
    // tile computed from the uncovered source. `liveIDs` are the annotations being dragged.
    static void drawEffects(const QList<Annotation>& annotations, QPainter& painter, EffectCache& cache,
        const QSet<QUuid>& liveIDs);

    // Darkens everything outside the spotlights' holes at once (width × height is the image).
    static void drawSpotlight(const QList<Annotation>& annotations, QPainter& painter, int width, int height);

    // Every pixel drawing `annotation` with `options` may change, shadow and label included, in
    // image pixels; none for a spotlight, which darkens the whole image.
    static std::optional<QRectF> drawnBounds(const Annotation& annotation, const RenderOptions& options);

    // The font and colour a text annotation is drawn and measured with.
    struct TextAttributes {
        QFont font;
        QColor color;
    };
    static TextAttributes textAttributes(const Annotation& annotation);
    // The box that fits the text annotation's text (or "Aa" when it is empty).
    static QSizeF textSize(const Annotation& annotation);
    // "300 px", "120 × 45 pt", …
    static QString measureLabel(const Annotation& annotation, const RenderOptions& options);

    // The smoothed path of a pen or highlighter stroke, built once per shape and kept (any thread).
    static QPainterPath strokePath(const Annotation& annotation, double width, double pointScale);

    // The derived colours of an annotation.
    static QColor strokeColor(const Annotation& annotation);
    static QColor outlineColor(const Annotation& annotation);
    static double luminance(const RGBA& color);

private:
    // An annotation drawn over the stage, with where it may paint (the image when unknown).
    struct Drawable {
        const Annotation* annotation;
        QRectF bounds;
    };
    static std::vector<Drawable> drawablesIn(
        const QList<Annotation>& annotations, const RenderOptions& options, const QRectF& image);
    // What the magnifiers show, cut from the stage (premultiplied, in `canvas`'s colour space,
    // placed at its offset), none without magnifiers.
    static std::optional<QImage> magnifierSourceOf(
        const QList<Annotation>& annotations, const QImage& stage, const QImage& canvas);

    // A text annotation's text, laid out once for its bounds and its drawing.
    struct TextPlan {
        bool bubble = false;
        bool editing = false;
        QRectF textRect;
        std::shared_ptr<const TextBlock> block; // none while the text is being edited
        QColor color;
    };
    static TextPlan planText(const Annotation& annotation, const RenderOptions& options);
    static QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::RoundCap);
    // Strokes `path` with `pen` the same wherever the device is cut: a pen without round caps, or
    // one no wider than a device pixel, is drawn as its filled outline.
    static void strokeSteady(QPainter& painter, const QPainterPath& path, const QPen& pen);
    static QFont annotationFont(double size, QFont::Weight weight, bool monospaced = false);
    static void drawArrow(const Annotation& annotation, QPainter& painter, double width, double outline);
    static QPainterPath linePath(const Annotation& annotation, double width);
    static QPainterPath shapePath(const Annotation& annotation, double width);
    static std::pair<QPainterPath, QPainterPath> bubblePaths(const Annotation& annotation);
    // The parts of a kind that cast its shadow (`shadowed`), or the parts drawn over them after
    // the shadow is cleared (a bubble's text, a counter's number, a magnifier's lens content).
    static void drawPart(const Annotation& annotation, QPainter& painter, const RenderOptions& options,
        const QImage* magnifierSource, const TextPlan* text, bool shadowed);
    static void drawText(
        const Annotation& annotation, QPainter& painter, const TextPlan& plan, bool shadowed);
    static void drawCounter(const Annotation& annotation, QPainter& painter, bool shadowed);
    static void drawMeasure(const Annotation& annotation, QPainter& painter, const RenderOptions& options);
    static void drawMagnifier(const Annotation& annotation, QPainter& painter, const RenderOptions& options,
        const QImage* source, bool shadowed);
    // The drop shadow of a kind, in device pixels (image pixels per point × device pixels per
    // image pixel); none for the kinds that never cast one.
    static std::optional<ShadowStyle> shadowFor(const Annotation& annotation, const RenderOptions& options);
    // Where the shadow-casting parts of an annotation may paint, in its own coordinates.
    static QRectF paintBounds(
        const Annotation& annotation, const RenderOptions& options, const TextPlan* text);
};
