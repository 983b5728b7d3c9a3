// Store images: canvas sizes, margins and device scale for each layout, the headline band and
// colour, and what lands where.
#include "KivPlus/Frames/FrameRenderer.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/Shared/GradientPreset.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <gtest/gtest.h>

namespace FrameRendererGuiTestLocal {

using PlusFixtures::solid;

// Pins the renderer's geometry to worked numbers and then checks that painting follows it. The
// settings built here go either to layout, which answers with measurements alone, or to compose,
// which returns the finished image. Plain single-colour shots make both easy to judge: their size
// drives the numbers, and their colour shows where they were painted. The last test joins the two
// by asking layout for positions and reading those pixels from the composed image, so both calls
// must get the same shots and settings.
FrameSettings settingsOf(DeviceKind device, FrameLayout layout = FrameLayout::single, QString title = {},
    bool bleed = false, bool titleOnTop = true, StoreSize output = StoreSize::fit)
{
    FrameSettings settings;
    settings.device = device;
    settings.layout = layout;
    settings.title = title;
    settings.bleed = bleed;
    settings.titleOnTop = titleOnTop;
    settings.output = output;
    return settings;
}

} // namespace FrameRendererGuiTestLocal

using namespace FrameRendererGuiTestLocal;

// Rows share one phone shot where they can, so a changed canvas comes from the one setting that
// differs. A headline, for example, adds 3475 − 3192 = 283 px of height and leaves the width at
// 1815.
TEST(FrameRendererGuiTest, CanvasSizesAndMeasures)
{
    const QImage phone = solid(1179, 2556, Qt::white);
    const QImage laptop = solid(3024, 1964, Qt::white);
    struct Row {
        const char* name;
        QList<QImage> images;
        FrameSettings settings;
        double previewScale;
        QSize canvas;
        double deviceScale; // 0: not checked
    };
    // The preview row scales the whole store canvas: 1000 / 2796 brings 1290 × 2796 down to 461 ×
    // 1000, as 1290 × 0.3577 is 461.4. The last two rows share the rule that spaces and tabs take
    // no room, while a line break does.
    const Row rows[] = {
        { "single phone, fitted", { phone }, settingsOf(DeviceKind::phone61), 1, { 1815, 3192 }, 1.1046 },
        { "with a headline on top", { phone }, settingsOf(DeviceKind::phone61, FrameLayout::single, "Hello"),
            1, { 1815, 3475 }, 0 },
        { "bleeding off the bottom", { phone },
            settingsOf(DeviceKind::phone61, FrameLayout::single, {}, true, true), 1, { 1815, 2447 }, 1.0637 },
        { "a trio of one shot", { phone }, settingsOf(DeviceKind::phone61, FrameLayout::trio), 1,
            { 4452, 3402 }, 0 },
        { "store size in a preview", { phone },
            settingsOf(DeviceKind::phone61, FrameLayout::single, {}, false, true, StoreSize::appStorePhone),
            1000.0 / 2796, { 461, 1000 }, 0 },
        { "a laptop, fitted", { laptop }, settingsOf(DeviceKind::laptop), 1, { 4289, 2915 }, 0 },
        { "spaces make no headline", { phone }, settingsOf(DeviceKind::phone61, FrameLayout::single, "  \t"),
            1, { 1815, 3192 }, 0 },
        { "a line break is a headline", { phone }, settingsOf(DeviceKind::phone61, FrameLayout::single, "\n"),
            1, { 1815, 3475 }, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<FrameRenderer::Layout> l
            = FrameRenderer::layout(row.images, row.settings, row.previewScale);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->canvas, row.canvas);
        // The expected scales are written to four decimals, hence the tolerance of half a unit in
        // the last one. For the fitted phone the height decides: (3192 − 2 × 127.05) / 2659.752 =
        // 1.1046, while the width would have allowed 1.2168.
        if (row.deviceScale > 0) {
            EXPECT_NEAR(l->deviceScale, row.deviceScale, 5e-5);
        }
    }
}

TEST(FrameRendererGuiTest, SingleFrameNumbers)
{
    const QList<QImage> images { solid(1179, 2556, Qt::white) };
    const auto plain = FrameRenderer::layout(images, settingsOf(DeviceKind::phone61), 1);
    ASSERT_TRUE(plain);
    // Row measures are in the shot's own pixels, before deviceScale. The device adds 51.876 on
    // each side of the screen: 1179 + 103.752 = 1282.752 across and 2556 + 103.752 = 2659.752
    // down.
    EXPECT_NEAR(plain->rowWidth, 1282.752, 1e-6);
    EXPECT_NEAR(plain->tallest, 2659.752, 1e-6);
    // The margin follows the canvas width, 0.07 × 1815, and so does the font size below, 0.075 ×
    // 1815 = 136.125.
    EXPECT_NEAR(plain->margin, 127.05, 1e-9);

    const auto headline
        = FrameRenderer::layout(images, settingsOf(DeviceKind::phone61, FrameLayout::single, "Hi"), 1);
    ASSERT_TRUE(headline);
    EXPECT_NEAR(headline->fontSize, 136.125, 1e-9);
    EXPECT_NEAR(headline->headlineBox.top(), headline->margin, 1e-9);
    EXPECT_GT(headline->content.top(), headline->headlineBox.bottom());

    const auto bleed = FrameRenderer::layout(
        images, settingsOf(DeviceKind::phone61, FrameLayout::single, {}, true, true), 1);
    ASSERT_TRUE(bleed);
    // When bleeding off the bottom, the content keeps its top margin but reaches the canvas edge
    // at 2447, with no margin there.
    EXPECT_NEAR(bleed->content.top(), 127.05, 1e-9);
    EXPECT_NEAR(bleed->content.bottom(), 2447, 1e-9);
    // The baseline is where the devices stand: 127.05 + 2659.752 × 1.0637 is about 2956, some 509
    // px past the canvas, and that part is cut off.
    EXPECT_NEAR(bleed->baseline, 2956.26, 0.01) << "the device's bottom lies below the canvas";

    // Bleeding with the headline below: the devices end 0.7 p above it and run off the top.
    const auto below = FrameRenderer::layout(
        images, settingsOf(DeviceKind::phone61, FrameLayout::single, "Hi", true, false), 1);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->content.top(), 0);
    EXPECT_NEAR(below->baseline, below->headlineBox.top() - 0.7 * below->margin, 1e-9);

    const auto trio = FrameRenderer::layout(images, settingsOf(DeviceKind::phone61, FrameLayout::trio), 1);
    ASSERT_TRUE(trio);
    // The gap is 0.086 of the main device's width of 1282.752. The side devices are 0.86 as wide
    // as the main one, so the row is 1282.752 × (1 + 2 × 0.86) + 2 × 110.317 = 3709.72.
    EXPECT_NEAR(trio->gap, 110.316672, 1e-6);
    EXPECT_NEAR(trio->rowWidth, 3709.72, 0.01);
}

// Slots run left, middle, right, and the numbers in shots are indexes into the images passed in.
// The first image is the main shot and stands in the middle.
TEST(FrameRendererGuiTest, TrioTakesOtherShotsAroundTheMain)
{
    const QImage main = solid(100, 200, Qt::red);
    const QImage second = solid(300, 100, Qt::green);
    const QImage third = solid(50, 100, Qt::blue);
    struct Row {
        const char* name;
        QList<QImage> images;
        std::vector<int> shots;
    };
    const Row rows[] = {
        { "one shot thrice", { main }, { 0, 0, 0 } },
        { "two: the other on both sides", { main, second }, { 1, 0, 1 } },
        { "three", { main, second, third }, { 1, 0, 2 } },
        { "a fourth is not used", { main, second, third, main }, { 1, 0, 2 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto l
            = FrameRenderer::layout(row.images, settingsOf(DeviceKind::android, FrameLayout::trio), 1);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->shots, row.shots);
    }
    // A wide side shot gets the main shot's height × 0.86 and a device as wide as that needs.
    const auto l
        = FrameRenderer::layout({ main, second }, settingsOf(DeviceKind::android, FrameLayout::trio), 1);
    ASSERT_TRUE(l);
    // Geometries follow the slot order, so index 0 is the left device, holding the second shot.
    // Its height is 200 × 0.86 = 172, and its 3 : 1 shape then asks for a width of 516.
    EXPECT_NEAR(l->geometries[0].screen.height(), 172, 1e-9);
    EXPECT_NEAR(l->geometries[0].screen.width(), 516, 1e-9);
    // Without a single shot there is nothing to frame, and compose answers with no image.
    EXPECT_FALSE(FrameRenderer::compose({}, FrameSettings {}, std::nullopt));
}

TEST(FrameRendererGuiTest, StoreSizesComeOutExact)
{
    const QImage phone = solid(1179, 2556, Qt::white);
    for (const StoreSize size : StoreSizes::all()) {
        const std::optional<QSize> pixels = StoreSizes::pixels(size);
        // The size that fits the device has no fixed pixels to compare with.
        if (!pixels)
            continue;
        SCOPED_TRACE(rawValue(size).toStdString());
        // Three phones and a headline have to squeeze into each store size, even a wide one,
        // without changing the canvas by a pixel.
        FrameSettings settings
            = settingsOf(DeviceKind::phone61, FrameLayout::trio, "Store", false, true, size);
        const std::optional<QImage> image = FrameRenderer::compose({ phone }, settings, std::nullopt);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), *pixels);
        // Store images come out opaque, so the format itself must lack an alpha channel; fully
        // opaque pixels in a format with one would not pass.
        EXPECT_FALSE(image->hasAlphaChannel());
    }
}

TEST(FrameRendererGuiTest, HeadlineColourFollowsThePreset)
{
    struct Row {
        int gradient;
        bool ink;
    };
    // True means dark ink text. Numbers far outside the usual range still get a definite answer:
    // −3 takes ink and 99 does not.
    const Row rows[] = { { 5, true }, { 7, false }, { 99, false }, { -3, true }, { 1, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gradient);
        EXPECT_EQ(FrameRenderer::inkOnPreset(row.gradient), row.ink);
    }
}

TEST(FrameRendererGuiTest, PaintsBackgroundDevicesAndHeadline)
{
    const QImage shot = solid(1179, 2556, QColor(30, 200, 90));
    FrameSettings settings = settingsOf(DeviceKind::phone61, FrameLayout::single, "Ship it");
    settings.gradient = 5; // light: ink text
    const std::optional<QImage> image = FrameRenderer::compose({ shot }, settings, std::nullopt);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(1815, 3475));
    const auto l = FrameRenderer::layout({ shot }, settings, 1);
    // The screen's middle shows the shot.
    const double k = l->deviceScale;
    // Turns device measures into canvas pixels: the row is centred in the content and stands on
    // the baseline, so its left and top edges come from its scaled width and height.
    const double left = l->content.center().x() - l->rowWidth * k / 2;
    const double top = l->baseline - l->tallest * k;
    // In shot pixels, 51.876 skips the device's edge and 590 is about half of 1179, so the sample
    // falls mid-screen across and a little below the middle down. A solid shot keeps its exact
    // colour when scaled.
    EXPECT_EQ(
        image->pixelColor(static_cast<int>(left + (51.876 + 590) * k), static_cast<int>(top + 1400 * k)),
        QColor(30, 200, 90));
    // The top-left corner is the preset's first colour; the headline band holds ink pixels.
    EXPECT_EQ(image->pixelColor(0, 0), Theme::nsMist());
    // Glyph edges are blended with the background, so one pixel of pure ink is enough to prove the
    // text was drawn. Looking at every second pixel both ways saves time, and the flag ends both
    // loops at the first hit.
    bool ink = false;
    const QRect band = l->headlineBox.toRect();
    for (int y = band.top(); y < band.bottom() && !ink; y += 2)
        for (int x = band.left(); x < band.right() && !ink; x += 2)
            ink = image->pixelColor(x, y) == Theme::nsInk();
    EXPECT_TRUE(ink);
}
