// Pixel checks of the effects, covers, spotlight and pass order in full-image renders.
#include "KivEditor/AnnotationRenderer.h"

#include "tests/KivEditor/support/RenderFixtures.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace RenderFixtures;

// Equal within `tolerance` levels in each channel (half-way blends may round either way).
::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 1)
{
    // The tolerance covers the colour channels; alpha has to match exactly, so a render that
    // turned translucent fails whatever its colours.
    if (std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance && qAlpha(actual) == qAlpha(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << QColor::fromRgba(actual).name(QColor::HexArgb).toStdString() << " is not "
        << QColor::fromRgba(expected).name(QColor::HexArgb).toStdString();
}

QImage render(const QImage& base, const QList<Annotation>& annotations, const RenderOptions& options = {})
{
    return AnnotationRenderer::renderImage(base, annotations, options);
}

TEST(AnnotationRendererEffects, EraseFillIsDrawnByteForByte)
{
    // Each pixel gets its own colour, red and blue varying by column and green by row, so a wrong
    // sample position or swapped axes show up as other bytes.
    QImage base(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x)
            base.setPixel(x, y, qRgb(x * 30, y * 40, 200 - x * 10));
    }
    const QImage out = render(base, { annotation(AnnotationKind::erase, QRectF(2, 1, 4, 3)) });
    // Worked out apart from this code from the border samples, weights and dither.
    const int expected[3][4][3] = {
        { { 52, 32, 180 }, { 89, 31, 171 }, { 121, 30, 159 }, { 157, 35, 148 } },
        { { 51, 80, 183 }, { 87, 79, 170 }, { 120, 78, 157 }, { 158, 79, 146 } },
        { { 52, 124, 180 }, { 89, 130, 171 }, { 121, 129, 159 }, { 157, 126, 148 } },
    };
    for (int m = 0; m < 3; ++m) {
        for (int j = 0; j < 4; ++j) {
            const QRgb p = out.pixel(2 + j, 1 + m);
            EXPECT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)),
                qRgb(expected[m][j][0], expected[m][j][1], expected[m][j][2]))
                << j << "," << m;
        }
    }
    // Around it nothing changed.
    EXPECT_EQ(out.pixel(1, 1), base.pixel(1, 1));
    // The box spans columns 2 to 5 and rows 1 to 3, so this is the first pixel to its right; (1,
    // 1) is the last to its left.
    EXPECT_EQ(out.pixel(6, 3), base.pixel(6, 3));
}

TEST(AnnotationRendererEffects, CoversKeepNoOriginalPixels)
{
    const QImage base = fineCheckerboard(160, 100);
    // With fractional edges the box touches columns 10 to 70 and rows 10 to 40. Pixels it covers
    // in part must be hidden too, as the loop below walks the aligned rectangle.
    Annotation pixelate = annotation(AnnotationKind::pixelate, QRectF(10.5, 10.2, 60, 30));
    pixelate.param = 8;
    Annotation small = annotation(AnnotationKind::pixelate, QRectF(90, 10, 9, 7));
    // Sides of 9 and 7 do not divide into blocks of 2.
    small.param = 2;
    Annotation erase = annotation(AnnotationKind::erase, QRectF(10, 50, 60, 40));
    Annotation mask = annotation(AnnotationKind::textMask, QRectF(90, 30, 50, 12));
    mask.color = rgb(200, 200, 200);
    Annotation solid = annotation(AnnotationKind::solid, QRectF(90, 60, 50, 30));
    solid.color = rgb(0, 0, 0);
    solid.opacity = 0.2; // a solid box ignores opacity: it stays a cover
    const QImage out = render(base, { pixelate, small, erase, mask, solid });

    // In every covered row, no two neighbouring pixels both keep their original value: over a
    // one-pixel checkerboard no original run survives.
    for (const Annotation& cover : { pixelate, small, erase, mask, solid }) {
        SCOPED_TRACE(rawValue(cover.kind).toStdString());
        const QRect area = cover.rect.toAlignedRect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int run = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                // The run restarts on each row. A single match is allowed because a replaced pixel
                // can have its old colour by chance; two in a row would mean that a piece of the
                // original shows.
                run = out.pixel(x, y) == base.pixel(x, y) ? run + 1 : 0;
                ASSERT_LT(run, 2) << "original pixels kept at " << x << "," << y;
            }
        }
    }
    // A text mask is one pixel larger on every side; a solid box is exact.
    EXPECT_EQ(out.pixel(89, 29), qRgb(200, 200, 200));
    // The mask's own box ends at column 139 and row 41, so this corner belongs to the extra pixel.
    EXPECT_EQ(out.pixel(140, 42), qRgb(200, 200, 200));
    EXPECT_EQ(out.pixel(88, 35), base.pixel(88, 35));
    EXPECT_EQ(out.pixel(90, 60), qRgb(0, 0, 0));
    // The last covered pixel: 90 + 50 − 1 = 139 and 60 + 30 − 1 = 89. The checks after it look
    // just outside the left, right and bottom edges.
    EXPECT_EQ(out.pixel(139, 89), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(89, 70), base.pixel(89, 70));
    EXPECT_EQ(out.pixel(140, 70), base.pixel(140, 70));
    EXPECT_EQ(out.pixel(110, 90), base.pixel(110, 90));
}

TEST(AnnotationRendererEffects, PixelateBlocksAreUniformAtTheirMean)
{
    const QImage base = fineCheckerboard(120, 80);
    Annotation pixelate = annotation(AnnotationKind::pixelate, QRectF(10, 10, 60, 40));
    // Blocks of 10 divide the 60 × 40 box exactly into 6 × 4, so none is cut at an edge and each
    // mean is over 100 pixels.
    pixelate.param = 10;
    const QImage out = render(base, { pixelate });
    for (int by = 0; by < 40; by += 10) {
        for (int bx = 0; bx < 60; bx += 10) {
            const QRgb block = out.pixel(10 + bx, 10 + by);
            long sums[3] = { 0, 0, 0 };
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    ASSERT_EQ(out.pixel(10 + bx + x, 10 + by + y), block) << bx << "," << by;
                    const QRgb in = base.pixel(10 + bx + x, 10 + by + y);
                    sums[0] += qRed(in);
                    sums[1] += qGreen(in);
                    sums[2] += qBlue(in);
                }
            }
            EXPECT_NEAR(qRed(block), sums[0] / 100.0, 1);
            EXPECT_NEAR(qGreen(block), sums[1] / 100.0, 1);
            EXPECT_NEAR(qBlue(block), sums[2] / 100.0, 1);
        }
    }
}

// Covers must win over tiles whatever the list order: a pixelated or erased area painted on top of
// a solid box or mask would replace its flat colour.
TEST(AnnotationRendererEffects, LaterTilesNeverUncoverACover)
{
    const QImage base = fineCheckerboard(100, 60);
    Annotation solid = annotation(AnnotationKind::solid, QRectF(20, 10, 40, 20));
    solid.color = rgb(10, 20, 30);
    Annotation mask = annotation(AnnotationKind::textMask, QRectF(20, 40, 40, 10));
    mask.color = rgb(240, 240, 240);
    Annotation pixelate = annotation(AnnotationKind::pixelate, QRectF(0, 0, 100, 60));
    pixelate.param = 12;
    // Reaches past both covers on all four sides, so a fill that ignored them would paint over
    // them completely.
    Annotation erase = annotation(AnnotationKind::erase, QRectF(15, 5, 60, 50));
    // The first two orders put the tile last, where drawing by the list would hide the covers; the
    // third puts the covers last. The trace names the last entry, so the third order shows up as
    // the text mask.
    for (const auto& order : { QList<Annotation> { solid, mask, pixelate },
             QList<Annotation> { solid, mask, erase }, QList<Annotation> { pixelate, solid, mask } }) {
        SCOPED_TRACE(rawValue(order.last().kind).toStdString());
        const QImage out = render(base, order);
        for (int y = 10; y < 30; ++y) {
            for (int x = 20; x < 60; ++x)
                ASSERT_EQ(out.pixel(x, y), qRgb(10, 20, 30)) << x << "," << y;
        }
        // Rows 39 to 50 and columns 19 to 60: the mask's 40 × 10 box and its extra pixel on every
        // side.
        for (int y = 39; y < 51; ++y) {
            for (int x = 19; x < 61; ++x)
                ASSERT_EQ(out.pixel(x, y), qRgb(240, 240, 240)) << x << "," << y;
        }
    }
}

TEST(AnnotationRendererEffects, SpotlightDarkness)
{
    const QImage white = filled(100, 60, Qt::white);
    const auto spot = [](QRectF rect, double darkness, StrokeKind stroke = StrokeKind::normal) {
        Annotation a = annotation(AnnotationKind::spotlight, rect);
        a.param = darkness;
        a.stroke = stroke;
        return a;
    };
    struct Row {
        const char* name;
        QList<Annotation> spots;
        int outside; // the red of a white pixel far from every spot
    };
    // White is scaled by 1 − darkness: 0.8 gives 255 × 0.2 = 51. The darkness is held between 0.1
    // and 0.95, hence 255 × 0.9 ≈ 230 when 0 is asked for and 255 × 0.05 ≈ 13 for 1. An ignored
    // spot does not dim its surroundings either.
    const Row rows[] = {
        { "the darkest spot sets the darkness",
            { spot(QRectF(10, 10, 20, 20), 0.3), spot(QRectF(60, 10, 20, 20), 0.8) }, 51 },
        { "no darkness still darkens a little", { spot(QRectF(10, 10, 20, 20), 0) }, 230 },
        { "full darkness keeps a trace", { spot(QRectF(10, 10, 20, 20), 1) }, 13 },
        { "a spot one pixel wide is ignored", { spot(QRectF(10, 10, 1, 5), 0.8) }, 255 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage out = render(white, row.spots);
        EXPECT_NEAR(qRed(out.pixel(50, 50)), row.outside, 1);
        if (row.outside != 255) {
            // The middle of the first spot in the rows that darken; inside a hole white must stay
            // untouched.
            EXPECT_EQ(out.pixel(20, 20), qRgb(255, 255, 255));
        }
    }
    // Overlapping holes cancel under even-odd: the overlap is dark again.
    const QImage out = render(white,
        { spot(QRectF(10, 10, 40, 40), 0.5), spot(QRectF(30, 10, 40, 40), 0.5, StrokeKind::scribble) });
    EXPECT_EQ(out.pixel(15, 30), qRgb(255, 255, 255));
    // The holes share columns 30 to 49. This pixel lies in both and gets 255 × 0.5 ≈ 128, while x
    // = 15 and x = 60 lie in one each. The samples keep clear of the edges, since the second spot
    // has a scribble stroke.
    EXPECT_NEAR(qRed(out.pixel(40, 30)), 128, 1);
    EXPECT_EQ(out.pixel(60, 30), qRgb(255, 255, 255));
}

TEST(AnnotationRendererEffects, PassOrder)
{
    const QImage base = filled(120, 80, QColor(200, 200, 200));
    const QUuid id = QUuid::createUuid();
    RenderOptions options;
    options.images.insert(id, filled(10, 10, QColor(0, 0, 255)));
    Annotation pasted = annotation(AnnotationKind::image, QRectF(0, 0, 40, 40));
    pasted.imageID = id;
    Annotation solid = annotation(AnnotationKind::solid, QRectF(10, 10, 10, 10));
    solid.color = rgb(0, 255, 0);
    // Small and away from the sampled pixels, so that its darkness of 0.5 halves whatever was
    // drawn there before the spotlight pass.
    Annotation spotlight = annotation(AnnotationKind::spotlight, QRectF(100, 60, 10, 10));
    spotlight.param = 0.5;
    Annotation line = annotation(AnnotationKind::line, {}, { { 50, 30 }, { 90, 30 } });
    line.shadow = false;
    line.color = rgb(255, 0, 0);
    Annotation lens = annotation(AnnotationKind::magnifier, QRectF(0, 0, 40, 40), { { 80, 60 } });
    lens.shadow = false;

    // Listed out of drawing order on purpose: the passes, not the list, decide.
    const QImage out = render(base, { line, spotlight, solid, pasted, lens }, options);
    EXPECT_TRUE(near(out.pixel(15, 15), qRgb(0, 128, 0))) << "effects over pasted images, then dimmed";
    EXPECT_TRUE(near(out.pixel(30, 30), qRgb(0, 0, 128))) << "pasted images under the spotlight";
    EXPECT_EQ(out.pixel(70, 30), qRgb(255, 0, 0)) << "lines over the spotlight";
    // The lens shows its source before the spotlight: blue and green at full strength.
    std::set<QRgb> inLens;
    for (int y = 50; y < 70; ++y) {
        for (int x = 70; x < 90; ++x)
            inLens.insert(out.pixel(x, y));
    }
    EXPECT_TRUE(inLens.count(qRgb(0, 0, 255)));
    EXPECT_FALSE(inLens.count(qRgb(0, 0, 128)) || inLens.count(qRgb(0, 0, 127)));

    // Hidden overlays draw nothing; an image that is not in the table draws nothing either.
    RenderOptions hidden = options;
    hidden.showOverlays = false;
    // Compared with a render of no annotations under the same options, so that hiding overlays is
    // the one thing tested.
    EXPECT_EQ(render(base, { pasted }, hidden), render(base, {}, hidden));
    Annotation missing = pasted;
    missing.imageID = QUuid::createUuid();
    EXPECT_EQ(render(base, { missing }, options).pixel(5, 5), qRgb(200, 200, 200));
    Annotation half = pasted;
    half.opacity = 0.5;
    // Half of blue 255 over the grey's 200 is 227.5.
    EXPECT_NEAR(qBlue(render(base, { half }, options).pixel(5, 5)), 228, 1);
}

TEST(AnnotationRendererEffects, MagnifierOverPixelateShowsBlocks)
{
    const QImage base = fineCheckerboard(200, 120);
    Annotation pixelate = annotation(AnnotationKind::pixelate, QRectF(0, 0, 80, 80));
    pixelate.param = 20;
    Annotation lens = annotation(AnnotationKind::magnifier, QRectF(20, 20, 40, 40), { { 140, 60 } });
    lens.param = 1.5;
    lens.shadow = false;
    const QImage out = render(base, { pixelate, lens });
    // The lens (radius 30 around (140, 60)) is filled with a few flat colours, each block 30
    // pixels wide: neighbouring pixels mostly agree, which the checkerboard never does.
    int same = 0;
    int total = 0;
    // Samples stay within 15 px of the centre on each axis. The farthest corner is about 21 px
    // away, inside the radius of 30, so neither the rim nor the page around the lens is counted.
    for (int y = 45; y < 75; ++y) {
        for (int x = 125; x < 155; ++x) {
            ++total;
            if (out.pixel(x, y) == out.pixel(x + 1, y))
                ++same;
        }
    }
    // More than 810 of the 900 pairs must agree. The rest, 3 pairs per row on average, leaves room
    // for the seams between blocks.
    EXPECT_GT(same, total * 9 / 10);
}

TEST(AnnotationRendererEffects, EmptyOrBrokenInput)
{
    // A null base gives a null image back, even when there is something to draw.
    EXPECT_TRUE(AnnotationRenderer::renderImage(
        QImage(), { annotation(AnnotationKind::solid, QRectF(0, 0, 5, 5)) }, {})
                    .isNull());
    const QImage base = filled(30, 20, QColor(1, 2, 3));
    // Effects wholly outside the image, empty boxes and degenerate geometry change nothing.
    Annotation outside = annotation(AnnotationKind::pixelate, QRectF(100, 100, 20, 20));
    Annotation empty = annotation(AnnotationKind::erase, QRectF(5, 5, 0, 10));
    // The ends are less than half a pixel apart, too close for an arrow to be drawn; the next one
    // has a single point and so no direction at all.
    Annotation dot = annotation(AnnotationKind::arrow, {}, { { 10, 10 }, { 10.4, 10.2 } });
    Annotation lonely = annotation(AnnotationKind::arrow, {}, { { 10, 10 } });
    const QImage out = render(base, { outside, empty, dot, lonely });
    EXPECT_EQ(RenderFixtures::differingPixels(out, base, 0), 0);
}

} // namespace
