/*
 * Lists the annotation scenes that renderer tests draw, each a name, its annotations and its
 * render options. Every scene is built in a block of its own from fixed coordinates and colours,
 * then appended through one local helper, so the list has the same order and content on each call.
 * Fields a scene leaves alone keep the defaults of the annotation, which is how the default look
 * gets covered beside the variants. Positions are chosen for a 240 × 140 screen, so moving an
 * annotation changes what it covers.
 */
#include "tests/KivEditor/support/RenderScenes.h"

#include "KivEditor/AnnotationRenderer.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <QUuid>

#include <cmath>

namespace RenderScenes {

using RenderFixtures::annotation;
using RenderFixtures::filled;
using RenderFixtures::rgb;

QList<Scene> all()
{
    QList<Scene> list;
    // The name is kept as a bare pointer, so it must be a string literal or something else that
    // outlives the list. Scenes without options of their own get default ones.
    const auto add = [&](const char* name, QList<Annotation> annotations, RenderOptions options = {}) {
        list.append(Scene { name, std::move(annotations), std::move(options) });
    };
    {
        Annotation normal = annotation(AnnotationKind::arrow, {}, { { 20, 30 }, { 110, 60 } });
        Annotation thin = annotation(AnnotationKind::arrow, {}, { { 20, 80 }, { 110, 110 } });
        thin.stroke = StrokeKind::thin;
        Annotation scribble = annotation(AnnotationKind::arrow, {}, { { 130, 30 }, { 220, 40 } });
        scribble.stroke = StrokeKind::scribble;
        scribble.color = rgb(0x2B, 0x7F, 0xFF);
        // The only arrow with a third point, which goes with the curved flag; the others have just
        // two.
        Annotation curved
            = annotation(AnnotationKind::arrow, {}, { { 130, 120 }, { 220, 110 }, { 160, 60 } });
        curved.curved = true;
        Annotation outlined = annotation(AnnotationKind::arrow, {}, { { 20, 134 }, { 85, 118 } });
        outlined.color = rgb(0xFF, 0xC9, 0x4D);
        outlined.outline = true;
        outlined.width = 5;
        add("arrow", { normal, thin, scribble, curved, outlined });
    }
    {
        Annotation plain = annotation(AnnotationKind::line, {}, { { 20, 30 }, { 200, 50 } });
        plain.width = 4;
        Annotation scribble = annotation(AnnotationKind::line, {}, { { 20, 80 }, { 200, 110 } });
        scribble.stroke = StrokeKind::scribble;
        scribble.color = rgb(0x2F, 0xA3, 0x6B);
        Annotation outlined = annotation(AnnotationKind::line, {}, { { 40, 125 }, { 210, 125 } });
        outlined.color = rgb(0x0B, 0x12, 0x26);
        outlined.outline = true;
        outlined.width = 3;
        add("line", { plain, scribble, outlined });
    }
    {
        Annotation rounded = annotation(AnnotationKind::rect, QRectF(20, 25, 90, 50));
        rounded.corner = 12;
        rounded.fill = 0.25;
        rounded.width = 4;
        Annotation scribble = annotation(AnnotationKind::rect, QRectF(130, 30, 90, 70));
        scribble.stroke = StrokeKind::scribble;
        scribble.color = rgb(0xB1, 0x4D, 0xFF);
        Annotation outlined = annotation(AnnotationKind::rect, QRectF(40, 90, 70, 35));
        outlined.color = rgb(0xFF, 0xFF, 0xFF);
        outlined.outline = true;
        outlined.width = 3;
        add("rect", { rounded, scribble, outlined });
    }
    {
        // This local hides the filled() function, but only inside this block; the image scene
        // further down still calls the function.
        Annotation filled = annotation(AnnotationKind::ellipse, QRectF(20, 25, 100, 60));
        filled.fill = 0.4;
        filled.opacity = 0.8;
        Annotation scribble = annotation(AnnotationKind::ellipse, QRectF(130, 40, 80, 80));
        scribble.stroke = StrokeKind::scribble;
        scribble.width = 4;
        add("ellipse", { filled, scribble });
    }
    {
        // 41 points from x = 20 to x = 220. The sine runs to 8 radians, a little over one full
        // period, so the line swings between about y = 35 and y = 105 and has both a crest and a
        // trough.
        QList<QPointF> wave;
        for (int i = 0; i <= 40; ++i)
            wave.append(QPointF(20 + i * 5, 70 + 35 * std::sin(i / 5.0)));
        Annotation pen = annotation(AnnotationKind::pen, {}, wave);
        pen.width = 4;
        pen.param = 0.3;
        Annotation scribble
            = annotation(AnnotationKind::pen, {}, { { 30, 120 }, { 90, 110 }, { 150, 128 }, { 210, 115 } });
        scribble.stroke = StrokeKind::scribble;
        scribble.color = rgb(0x2B, 0x7F, 0xFF);
        scribble.width = 3;
        scribble.outline = true;
        add("pen", { pen, scribble });
    }
    {
        // Two points at one height, with the shadow switched off; the second stroke bends through
        // four points and keeps the default shadow setting.
        Annotation straight = annotation(AnnotationKind::highlighter, {}, { { 60, 40 }, { 200, 40 } });
        straight.color = rgb(0xFF, 0xC9, 0x4D);
        straight.width = 14;
        straight.shadow = false;
        Annotation free = annotation(
            AnnotationKind::highlighter, {}, { { 60, 70 }, { 100, 80 }, { 150, 66 }, { 210, 84 } });
        free.color = rgb(0x2F, 0xA3, 0x6B);
        free.width = 12;
        add("highlighter", { straight, free });
    }
    {
        Annotation plain = annotation(AnnotationKind::text, QRectF(10, 20, 0, 0));
        plain.text = QStringLiteral("Xin chào!");
        plain.fontSize = 20;
        // The size is measured from the annotation itself, so text and font size must be set
        // first. Until then the rectangle holds only its position, with a size of zero.
        plain.rect.setSize(AnnotationRenderer::textSize(plain));
        // Filled text with a point outside its rectangle, here to the lower left; the next one has
        // its point above. The plain text has neither fill nor point.
        Annotation bubble = annotation(AnnotationKind::text, QRectF(110, 60, 0, 0), { { 90, 120 } });
        bubble.text = QStringLiteral("Two lines\nof bubble");
        bubble.fontSize = 14;
        bubble.fill = 1;
        bubble.color = rgb(255, 255, 255);
        bubble.rect.setSize(AnnotationRenderer::textSize(bubble));
        Annotation red = annotation(AnnotationKind::text, QRectF(20, 70, 0, 0), { { 60, 20 } });
        red.text = QStringLiteral("Đây");
        red.fontSize = 16;
        red.fill = 1;
        red.rect.setSize(AnnotationRenderer::textSize(red));
        add("text", { plain, bubble, red });
    }
    {
        Annotation red = annotation(AnnotationKind::counter, QRectF(30, 40, 36, 36));
        Annotation yellow = annotation(AnnotationKind::counter, QRectF(100, 40, 36, 36));
        yellow.color = rgb(0xFF, 0xC9, 0x4D);
        yellow.number = 2;
        // Two digits in a larger circle, beside the single digit of the yellow one.
        Annotation big = annotation(AnnotationKind::counter, QRectF(160, 70, 56, 56));
        big.color = rgb(0x2B, 0x7F, 0xFF);
        big.number = 17;
        add("counter", { red, yellow, big });
    }
    {
        // On RenderFixtures::screen at this size the coarse blocks cover rows of strokes, while
        // the fine ones also reach over the left part of the blue button.
        Annotation coarse = annotation(AnnotationKind::pixelate, QRectF(50, 20, 90, 40));
        coarse.param = 12;
        Annotation fine = annotation(AnnotationKind::pixelate, QRectF(150, 90, 70, 40));
        fine.param = 5;
        add("pixelate", { coarse, fine });
    }
    // The first area lies over the text strokes, the second over the right end of the blue button
    // and the ground around it.
    add("erase",
        { annotation(AnnotationKind::erase, QRectF(50, 20, 120, 40)),
            annotation(AnnotationKind::erase, QRectF(190, 105, 40, 26)) });
    {
        Annotation mask = annotation(AnnotationKind::textMask, QRectF(50, 40, 140, 12));
        // The same colour as the ground of RenderFixtures::screen; change both together.
        mask.color = rgb(0xF4, 0xF5, 0xF7);
        add("textMask", { mask });
    }
    {
        Annotation black = annotation(AnnotationKind::solid, QRectF(50, 30, 100, 20));
        black.color = rgb(0, 0, 0);
        // Starts on half pixels, and with whole sizes its far edges land on 180.5 and 100.5 too,
        // so all four edges need a decision about partly covered pixels.
        Annotation red = annotation(AnnotationKind::solid, QRectF(120.5, 70.5, 60, 30));
        add("solid", { black, red });
    }
    {
        // The two spotlights overlap between x = 110 and 130 and y = 60 and 70, and their params
        // differ, so the scene covers how two of them combine. The arrow starts outside both and
        // ends inside the first.
        Annotation rounded = annotation(AnnotationKind::spotlight, QRectF(40, 20, 90, 50));
        rounded.corner = 8;
        rounded.param = 0.6;
        Annotation oval = annotation(AnnotationKind::spotlight, QRectF(110, 60, 100, 60));
        oval.stroke = StrokeKind::scribble;
        oval.param = 0.4;
        Annotation arrow = annotation(AnnotationKind::arrow, {}, { { 20, 120 }, { 100, 60 } });
        add("spotlight", { rounded, oval, arrow });
    }
    {
        Annotation lens = annotation(AnnotationKind::magnifier, QRectF(180, 100, 30, 30), { { 90, 70 } });
        lens.param = 2;
        lens.width = 3;
        add("magnifier", { lens });
    }
    {
        Annotation across = annotation(AnnotationKind::measure, {}, { { 50, 40 }, { 210, 40 } });
        Annotation diagonal = annotation(AnnotationKind::measure, {}, { { 50, 70 }, { 150, 120 } });
        RenderOptions points;
        points.pointScale = 1;
        add("measure", { across, diagonal }, points);
    }
    {
        QImage picture = filled(40, 30, QColor(0x2F, 0xA3, 0x6B));
        // One white corner pixel in an otherwise plain picture, so that a flipped or turned
        // drawing looks different.
        picture.setPixel(0, 0, qRgb(255, 255, 255));
        // A fixed id rather than a fresh one. It is the link between annotation and picture: the
        // same value must be the key in options.images.
        const QUuid id = QUuid::fromString(QStringLiteral("{12345678-0000-0000-0000-000000000001}"));
        // 120 × 60 for a 40 × 30 picture, so the proportions differ: three times as wide but only
        // twice as high.
        Annotation pasted = annotation(AnnotationKind::image, QRectF(60, 40, 120, 60));
        pasted.imageID = id;
        pasted.opacity = 0.8;
        // Added after the picture and lying partly over it, up to x = 180 and y = 100, and partly
        // over the screen beyond.
        Annotation pixelated = annotation(AnnotationKind::pixelate, QRectF(150, 70, 60, 50));
        pixelated.param = 10;
        RenderOptions options;
        options.images.insert(id, picture);
        add("image", { pasted, pixelated }, options);
    }
    {
        // A shot of a high-density display: shadows twice as far and wide.
        Annotation arrow = annotation(AnnotationKind::arrow, {}, { { 20, 110 }, { 110, 40 } });
        arrow.width = 8;
        Annotation counter = annotation(AnnotationKind::counter, QRectF(150, 30, 50, 50));
        counter.number = 3;
        Annotation bubble = annotation(AnnotationKind::text, QRectF(130, 95, 0, 0), { { 120, 70 } });
        bubble.text = QStringLiteral("Lưu");
        bubble.fill = 1;
        bubble.color = rgb(0x2B, 0x7F, 0xFF);
        // Measured from the annotation alone; the point scale set below plays no part in this
        // rectangle.
        bubble.rect.setSize(AnnotationRenderer::textSize(bubble));
        RenderOptions retina;
        retina.pointScale = 2;
        add("shadows2x", { arrow, counter, bubble }, retina);
    }
    return list;
}

} // namespace RenderScenes
