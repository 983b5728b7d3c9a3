/*
 * Checks how measurements become text and how the loupe cuts its crop around a picked pixel.
 * Lengths and positions go in as pixels with a scale and come out in points or pixels, by an
 * explicit flag or, without one, by the shared setting. The text test therefore puts that setting
 * back to points before its last calls.
 */
#include "KivFloat/Readouts.h"

#include "KivKit/Settings/AppSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(Readouts, NumbersLengthsAndSizes)
{
    EXPECT_EQ(readoutNumber(3.96), QStringLiteral("4"));
    EXPECT_EQ(readoutNumber(3.94), QStringLiteral("3.9"));
    EXPECT_EQ(readoutNumber(12.5), QStringLiteral("12.5"));
    // Rounding to one decimal gives minus zero here, and the sign must not show.
    EXPECT_EQ(readoutNumber(-0.02), QStringLiteral("0"));
    struct Row {
        const char* name;
        bool pixels;
        QString coordinate; // of pixel 301 at scale 2
        QString length25at2;
        QString length25at1;
        QString size;
    };
    const Row rows[] = {
        { "points", false, "150.5", "12.5 pt · 25 px", "25 pt", "320 × 240 pt" },
        { "pixels", true, "301", "25 px · 12.5 pt", "25 px", "640 × 480 px" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readoutCoordinate(301, 2, row.pixels), row.coordinate);
        EXPECT_EQ(readoutLength(25, 2, row.pixels), row.length25at2);
        // At scale 1 points and pixels are the same number, so the second unit is left out.
        EXPECT_EQ(readoutLength(25, 1, row.pixels), row.length25at1);
        EXPECT_EQ(readoutSize(640, 480, 2, row.pixels), row.size);
        // The setting is read at each call.
        AppSettings::shared().setMeasureInPixels(row.pixels);
        EXPECT_EQ(readoutSize(640, 480, 2), row.size);
    }
    AppSettings::shared().setMeasureInPixels(false);
    EXPECT_EQ(readoutCoordinate(45, 1), QStringLiteral("45"));
    EXPECT_EQ(readoutCoordinate(45, 2), QStringLiteral("22.5"));
}

TEST(ReadoutsLoupe, PickedPixelSitsAtColumnTenRowSix)
{
    // Each pixel carries its own x in red and y in green, so a colour names its source; blue 200
    // tells pixel (0, 0) from the black filling.
    QImage image(50, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 200));
    // Top-left pixel: everything left of and above it is black.
    std::optional<QImage> loupe = loupeImage(image, 0, 0);
    ASSERT_TRUE(loupe);
    EXPECT_EQ(loupe->size(), QSize(21, 13));
    EXPECT_EQ(loupe->pixel(10, 6), qRgb(0, 0, 200));
    EXPECT_EQ(loupe->pixel(9, 6), qRgb(0, 0, 0));
    EXPECT_EQ(loupe->pixel(10, 5), qRgb(0, 0, 0));
    EXPECT_EQ(loupe->pixel(20, 12), qRgb(10, 6, 200));
    loupe = loupeImage(image, 30, 20);
    ASSERT_TRUE(loupe);
    // Ten columns left of 30 and six rows above 20 is pixel (20, 14).
    EXPECT_EQ(loupe->pixel(0, 0), qRgb(20, 14, 200));
    // A device pixel ratio does not scale the crop.
    image.setDevicePixelRatio(2);
    EXPECT_EQ(loupeImage(image, 30, 20)->pixel(0, 0), qRgb(20, 14, 200));
    EXPECT_FALSE(loupeImage(image, 200, 200));
}

} // namespace
