// The small helpers the extra tools share: the CSS colour text (cut, not rounded), the brightness
// probe behind the watermark's colours, a new shot from an edited image, the gradient table.
#include "KivPlus/Shared/PlusImaging.h"
#include "KivPlus/Shared/GradientPreset.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <gtest/gtest.h>

// Runs tables of colours, images and regions through the shared imaging helpers and compares the
// results with values worked out by hand. The helpers are called directly and no window is
// involved. The last two tests check which facts a shot made from another one takes over, and that
// a preset's id equals its place in the table.
TEST(PlusImagingTest, CssHexColourCutsEachComponentTowardZero)
{
    struct Row {
        const char* name;
        QColor color;
        const char* text;
    };
    // 0.999 × 255 is 254.7, which cuts to 254 = FE; rounding would give FF. The colour with alpha
    // 10 keeps its full components, so they are not multiplied by alpha.
    const Row rows[] = {
        { "white", Qt::white, "#FFFFFF" },
        { "0.999 is FE, not FF", QColor::fromRgbF(0.999f, 0.999f, 0.999f), "#FEFEFE" },
        { "ink", QColor(0x14, 0x21, 0x3D), "#14213D" },
        { "alpha is left out", QColor(255, 107, 61, 10), "#FF6B3D" },
        { "an invalid colour", QColor(), "#000000" },
        { "another model", QColor::fromHsv(0, 255, 255), "#FF0000" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlusImaging::cssHexColor(row.color).toStdString(), row.text);
    }
}

TEST(PlusImagingTest, MeanLuminanceOfRegions)
{
    using PlusFixtures::solid;
    // Columns 0 to 49 become black, 50 to 99 stay white.
    QImage half = solid(100, 100, Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            half.setPixelColor(x, y, Qt::black);
    QImage clear(64, 64, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    struct Row {
        const char* name;
        QImage image;
        QRectF rect;
        double luminance;
    };
    // A region with no pixels in the image gives 1, the value of white; those rows use black
    // images, so the 1 cannot come from pixels. Edges move outward to whole pixels: x 49.5 to 49.7
    // becomes column 49 alone, the last black one.
    const Row rows[] = {
        { "all black", solid(40, 30, Qt::black), QRectF(0, 0, 40, 30), 0 },
        { "all white", solid(40, 30, Qt::white), QRectF(0, 0, 40, 30), 1 },
        { "transparent counts as dark", clear, QRectF(0, 0, 64, 64), 0 },
        { "wholly outside the image", solid(40, 30, Qt::black), QRectF(50, 50, 10, 10), 1 },
        { "empty", solid(40, 30, Qt::black), QRectF(5, 5, 0, 0), 1 },
        { "cut to the image", solid(40, 30, Qt::black), QRectF(-20, -20, 30, 30), 0 },
        { "half black, half white", half, QRectF(0, 0, 100, 100), 0.5 },
        { "the white half only", half, QRectF(50, 0, 50, 100), 1 },
        { "rounded outward onto the black column", half, QRectF(49.5, 0, 0.2, 10), 0 },
        { "narrower than the 8 × 8 grid", solid(3, 2, QColor(255, 0, 0)), QRectF(0, 0, 3, 2), 0.2126 },
        { "pure green by Rec. 709", solid(16, 16, QColor(0, 255, 0)), QRectF(0, 0, 16, 16), 0.7152 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(PlusImaging::meanLuminance(row.image, row.rect), row.luminance, 1e-6);
    }
    // Any stored format reads the same.
    EXPECT_NEAR(
        PlusImaging::meanLuminance(half.convertToFormat(QImage::Format_RGB888), QRectF(0, 0, 100, 100)), 0.5,
        1e-6);
}

TEST(PlusImagingTest, ShotWithImageKeepsTheSourcesFactsButNotItsFile)
{
    ShotContext context;
    context.appName = QStringLiteral("Files");
    Shot source(PlusFixtures::solid(10, 10, Qt::red), 2, QDateTime::fromSecsSinceEpoch(1700000000), context,
        QRectF(5, 6, 7, 8), QStringLiteral("/home/me/shot.png"), true);
    // Set so that the check for an empty name below has something to lose.
    source.preferredName = QStringLiteral("kept name");
    const ShotPtr made = PlusImaging::shotWithImage(source, PlusFixtures::solid(30, 20, Qt::blue));
    EXPECT_NE(made->id, source.id);
    EXPECT_EQ(made->image.size(), QSize(30, 20));
    EXPECT_EQ(made->scale, 2);
    EXPECT_EQ(made->date, source.date);
    EXPECT_EQ(made->context, context);
    EXPECT_EQ(made->sourceRect, source.sourceRect);
    // Taken from the source, not from the new pixels, which are solid blue.
    EXPECT_TRUE(made->hasAlpha);
    // The source's file holds the old pixels, so its path must not pass to the new shot.
    EXPECT_FALSE(made->fileURL);
    EXPECT_FALSE(made->preferredName);
}

TEST(PlusImagingTest, GradientTableHoldsEightPresetsInOrder)
{
    const QList<GradientPreset>& all = GradientPreset::all();
    // Stops the test here if the size is wrong, since the lines below index up to 7.
    ASSERT_EQ(all.size(), 8);
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all.at(i).id, i);
        EXPECT_EQ(all.at(i).colors.size(), i == 0 ? 3 : 2) << "only preset 0 has three colours";
    }
    EXPECT_EQ(all.at(0).colors.front(), QColor(0xFF, 0x6B, 0x3D));
    EXPECT_EQ(all.at(7).colors.back(), QColor(0x1C, 0x22, 0x38));
    // A number out of range goes to the nearest end: 99 to 7, −5 to 0.
    EXPECT_EQ(GradientPreset::clamped(99), all.at(7));
    EXPECT_EQ(GradientPreset::clamped(-5), all.at(0));
}
