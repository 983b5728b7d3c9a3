// Pixel checks of the drawable kinds: strokes, arrows, highlighter, text, counters, measures.
#include "KivEditor/AnnotationRenderer.h"

#include "KivKit/UI/Theme.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace RenderFixtures;

QImage renderWith(const QImage& base, const QList<Annotation>& annotations, const RenderOptions& options = {})
{
    return AnnotationRenderer::renderImage(base, annotations, options);
}

bool changed(const QImage& out, int x, int y, QRgb background = qRgb(255, 255, 255))
{
    return out.pixel(x, y) != background;
}

// How many pixels of `image` inside `area` are within `tolerance` of `color`.
int countNear(const QImage& image, const QRect& area, QColor color, int tolerance = 24)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green())
                    + std::abs(c.blue() - color.blue())
                <= tolerance)
                ++count;
        }
    }
    return count;
}

// The painted coverage of one column between two rows, in pixels (1 for each fully red pixel).
double columnCoverage(const QImage& image, int x, int top, int bottom)
{
    double sum = 0;
    for (int y = top; y <= bottom; ++y)
        sum += (255 - qGreen(image.pixel(x, y))) / 255.0;
    return sum;
}

TEST(AnnotationRenderer, ArrowShaftsAndHeads)
{
    const QImage white = filled(200, 140, Qt::white);
    // Straight arrows: the thin stroke of width 8 draws 3.6 wide; the normal one 8.
    Annotation normal = annotation(AnnotationKind::arrow, {}, { { 10, 30 }, { 190, 30 } });
    normal.shadow = false;
    normal.color = rgb(255, 0, 0);
    Annotation thin = normal;
    thin.points = { { 10, 90 }, { 190, 90 } };
    thin.stroke = StrokeKind::thin;
    const QImage out = renderWith(white, { normal, thin });
    EXPECT_NEAR(columnCoverage(out, 60, 15, 45), 8, 0.3);
    EXPECT_NEAR(columnCoverage(out, 60, 75, 105), 3.6, 0.3);
    // The open V head of the thin arrow: max(10, 3.4 × 3.6) long, 0.55 of that either side.
    const double head = 12.24;
    EXPECT_TRUE(changed(out, int(190 - head), int(90 - 0.55 * head)));
    EXPECT_TRUE(changed(out, int(190 - head), int(std::ceil(90 + 0.55 * head))));
    EXPECT_FALSE(changed(out, int(190 - head), 80));
    // The filled head of the normal one: max(10, 27.2) long, 0.62 of that either side.
    EXPECT_TRUE(changed(out, 190 - 26, int(30 - 0.62 * 27.2) + 1));

    // A curved arrow's head follows the tangent at the tip (from the bend), not the chord.
    Annotation curved = annotation(AnnotationKind::arrow, {}, { { 20, 100 }, { 120, 100 }, { 70, 20 } });
    curved.curved = true;
    curved.shadow = false;
    const QImage bent = renderWith(white, { curved });
    EXPECT_TRUE(changed(bent, 106, 80)) << "head base along the tangent";
    EXPECT_FALSE(changed(bent, 93, 100)) << "no head along the chord";
}

TEST(AnnotationRenderer, HighlighterMultipliesAndNeverShadows)
{
    QImage base = filled(120, 40, Qt::white);
    for (int y = 10; y < 30; ++y) {
        for (int x = 40; x < 60; ++x)
            base.setPixel(x, y, qRgb(0, 0, 0));
    }
    Annotation marker = annotation(AnnotationKind::highlighter, {}, { { 20, 20 }, { 100, 20 } });
    marker.color = rgb(0xFF, 0xC9, 0x4D);
    marker.width = 14;
    marker.opacity = 0.2; // half strength whatever the opacity
    const QImage out = renderWith(base, { marker });
    EXPECT_EQ(out.pixel(50, 20), qRgb(0, 0, 0)) << "black text stays black";
    const QColor over = out.pixelColor(30, 20);
    EXPECT_NEAR(over.red(), 255, 1);
    EXPECT_NEAR(over.green(), 228, 1);
    EXPECT_NEAR(over.blue(), 166, 1);
    // Two points: butt caps end at the points.
    EXPECT_EQ(out.pixel(18, 20), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(102, 20), qRgb(255, 255, 255));
    // More points: round caps reach past them.
    Annotation freehand = marker;
    freehand.points = { { 20, 20 }, { 60, 21 }, { 100, 20 } };
    EXPECT_NE(renderWith(base, { freehand }).pixel(16, 20), qRgb(255, 255, 255));
    // Shadow on or off, a highlighter (and a measure) draws the same.
    Annotation shadowless = marker;
    shadowless.shadow = false;
    EXPECT_EQ(renderWith(base, { marker }), renderWith(base, { shadowless }));
}

TEST(AnnotationRenderer, StrokeCacheSeesInteriorPoints)
{
    const QImage white = filled(140, 120, Qt::white);
    Annotation pen = annotation(AnnotationKind::pen, {}, { { 20, 20 }, { 50, 60 }, { 20, 100 } });
    pen.shadow = false;
    pen.width = 6;
    // The smoothed stroke passes halfway to its interior point, at (70, 55) once it has moved.
    EXPECT_FALSE(changed(renderWith(white, { pen }), 70, 55));
    // The right-middle handle drags only the interior point: same id, ends and count.
    pen.points[1] = QPointF(100, 60);
    const QImage moved = renderWith(white, { pen });
    EXPECT_TRUE(changed(moved, 70, 55)) << "the old shape was drawn from the cache";
}

TEST(AnnotationRenderer, TextColoursAndEditing)
{
    const QImage grey = filled(220, 120, QColor(128, 128, 128));
    const auto text = [](RGBA color, double fill) {
        Annotation a = annotation(AnnotationKind::text, QRectF(10, 10, 0, 0));
        a.text = QStringLiteral("Hello");
        a.fontSize = 30;
        a.fill = fill;
        a.color = color;
        a.shadow = false;
        a.rect.setSize(AnnotationRenderer::textSize(a));
        return a;
    };
    const QColor ink = Theme::nsInk();
    struct Row {
        const char* name;
        Annotation annotation;
        QColor glyphs;
        QColor absent;
    };
    const Row rows[] = {
        { "light bubble, dark text", text(rgb(255, 201, 77), 1), ink, Qt::white },
        { "dark bubble, white text", text(rgb(255, 59, 48), 1), Qt::white, ink },
        { "plain text in its colour, at its own alpha", text(rgb(40, 200, 90), 0), QColor(40, 200, 90), ink },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect box = row.annotation.rect.toAlignedRect();
        const QImage out = renderWith(grey, { row.annotation });
        EXPECT_GT(countNear(out, box, row.glyphs), 40);
        EXPECT_EQ(countNear(out, box, row.absent), 0);
        // The measured box holds the drawn text.
        const QRect outside = box.adjusted(-6, -6, 6, 6);
        int stray = 0;
        for (int y = outside.top(); y <= outside.bottom(); ++y) {
            for (int x = outside.left(); x <= outside.right(); ++x) {
                if (!box.contains(x, y) && out.pixel(x, y) != qRgb(128, 128, 128))
                    ++stray;
            }
        }
        EXPECT_EQ(stray, 0);

        // While the text is edited in place, only a bubble stays.
        RenderOptions editing;
        editing.editingTextID = row.annotation.id;
        const QImage edited = renderWith(grey, { row.annotation }, editing);
        EXPECT_EQ(countNear(edited, box, row.glyphs, 4),
            row.annotation.fill > 0.5 ? countNear(edited, box, row.glyphs, 4) : 0);
        if (row.annotation.fill > 0.5) {
            EXPECT_EQ(countNear(edited, box.adjusted(8, 8, -8, -8), row.glyphs, 40), 0);
            EXPECT_EQ(edited.pixel(box.center()), AnnotationRenderer::strokeColor(row.annotation).rgb());
        } else {
            EXPECT_EQ(differingPixels(edited, grey, 0), 0);
        }
    }
}

TEST(AnnotationRenderer, TextBoxSizes)
{
    Annotation a = annotation(AnnotationKind::text);
    a.fontSize = 26;
    const QSizeF empty = AnnotationRenderer::textSize(a);
    a.text = QStringLiteral("Aa");
    EXPECT_EQ(AnnotationRenderer::textSize(a), empty) << "an empty text measures as Aa";
    a.text = QStringLiteral("Aa\n");
    const QSizeF twoLines = AnnotationRenderer::textSize(a);
    EXPECT_EQ(twoLines.width(), empty.width());
    EXPECT_NEAR(twoLines.height() - 2, 2 * (empty.height() - 2), 1.0) << "a trailing break is a line";
    // A bubble adds 1.1 font sizes across and 0.72 down, less the plain box's 4 and 2.
    a.fill = 1;
    const QSizeF bubble = AnnotationRenderer::textSize(a);
    EXPECT_NEAR(bubble.width() - twoLines.width(), 1.1 * 26 - 4, 1e-9);
    EXPECT_NEAR(bubble.height() - twoLines.height(), 0.72 * 26 - 2, 1e-9);
    // Long text wraps at 40 font sizes.
    a.text = QString(400, QLatin1Char('w'));
    EXPECT_LE(AnnotationRenderer::textSize(a).width(), 40 * 26 + 2 + 1.1 * 26 + 1);
}

TEST(AnnotationRenderer, BubbleTail)
{
    const QImage white = filled(200, 100, Qt::white);
    Annotation bubble = annotation(AnnotationKind::text, QRectF(60, 30, 100, 40));
    bubble.fill = 1;
    bubble.shadow = false;
    bubble.color = rgb(40, 40, 200);
    const QImage untailed = renderWith(white, { bubble });
    // A tip within 2 px of the box makes no tail.
    Annotation near = bubble;
    near.points = { QPointF(58.5, 50) };
    EXPECT_EQ(renderWith(white, { near }), untailed);
    Annotation far = bubble;
    far.points = { QPointF(20, 50) };
    const QImage tailed = renderWith(white, { far });
    EXPECT_TRUE(changed(tailed, 40, 50));
    EXPECT_FALSE(changed(untailed, 40, 50));
    EXPECT_FALSE(changed(tailed, 40, 38)) << "the tail narrows to its tip";
}

TEST(AnnotationRenderer, CounterNumbersContrastWithTheDisc)
{
    const QImage white = filled(120, 60, Qt::white);
    Annotation red = annotation(AnnotationKind::counter, QRectF(10, 10, 40, 40));
    red.color = rgb(255, 59, 48);
    red.number = 8;
    Annotation yellow = red;
    yellow.rect.moveLeft(70);
    yellow.color = rgb(255, 201, 77);
    const QImage out = renderWith(white, { red, yellow });
    const QRect redDisc(20, 20, 20, 20);
    const QRect yellowDisc(80, 20, 20, 20);
    EXPECT_GT(countNear(out, redDisc, Qt::white), 15);
    EXPECT_EQ(countNear(out, redDisc, Theme::nsInk()), 0);
    EXPECT_GT(countNear(out, yellowDisc, Theme::nsInk()), 15);
    EXPECT_EQ(countNear(out, yellowDisc, Qt::white, 4), 0);
    // Its strong shadow falls below the disc.
    EXPECT_LT(qRed(out.pixel(30, 51)), 250);
    EXPECT_EQ(out.pixel(30, 1), qRgb(255, 255, 255));
}

TEST(AnnotationRenderer, MeasureLabels)
{
    struct Row {
        const char* name;
        QList<QPointF> points;
        double scale;
        bool pixels;
        const char* label;
    };
    const Row rows[] = {
        { "nearly straight: its length", { { 0, 0 }, { 200, 2 } }, 1, true, "200 px" },
        { "diagonal: both sides", { { 0, 0 }, { 100, 50 } }, 1, true, "100 × 50 px" },
        { "in points at scale 2", { { 0, 0 }, { 100, 50 } }, 2, false, "50 × 25 pt" },
        { "one side 5 % of the other or less is straight", { { 0, 0 }, { 100, 5 } }, 1, true, "100 px" },
        { "vertical", { { 10, 10 }, { 10, 310 } }, 1, false, "300 pt" },
        { "halves round away from zero", { { 0, 0 }, { 0, 2.5 } }, 1, true, "3 px" },
        { "the box's origin stands in for missing points", {}, 1, true, "0 px" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Annotation a = annotation(AnnotationKind::measure, QRectF(40, 40, 0, 0), row.points);
        RenderOptions options;
        options.pointScale = row.scale;
        options.unitPx = row.pixels;
        EXPECT_EQ(AnnotationRenderer::measureLabel(a, options), QString::fromUtf8(row.label));
    }
    // Drawn in the palette's yellow whatever its colour, with dark text in the label box.
    Annotation a = annotation(AnnotationKind::measure, {}, { { 20, 60 }, { 280, 60 } });
    a.color = rgb(0, 0, 255);
    RenderOptions options;
    options.pointScale = 2; // a 3-pixel line
    const QImage out = renderWith(filled(300, 120, Qt::white), { a }, options);
    EXPECT_GE(countNear(out, QRect(25, 55, 40, 10), Theme::nsSun(), 8), 80);
    EXPECT_GT(countNear(out, QRect(110, 52, 80, 16), Theme::nsInk(), 60), 20);
    EXPECT_EQ(countNear(out, out.rect(), QColor(0, 0, 255), 60), 0);
}

TEST(AnnotationRenderer, DerivedColours)
{
    Annotation a = annotation(AnnotationKind::arrow);
    a.color = rgb(255, 201, 77, 0.8);
    a.opacity = 0.5;
    EXPECT_NEAR(AnnotationRenderer::strokeColor(a).alphaF(), 0.4, 0.002);
    // A light colour gets a dark outline; a dark one white.
    const QColor dark = AnnotationRenderer::outlineColor(a);
    EXPECT_NEAR(dark.redF(), 0.05, 0.002);
    EXPECT_NEAR(dark.alphaF(), 0.9 * 0.4, 0.002);
    a.color = rgb(255, 59, 48);
    EXPECT_EQ(AnnotationRenderer::outlineColor(a).rgb(), qRgb(255, 255, 255));
    EXPECT_NEAR(AnnotationRenderer::outlineColor(a).alphaF(), 0.5, 0.002);
}

} // namespace
