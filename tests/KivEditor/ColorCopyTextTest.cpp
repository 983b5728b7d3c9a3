#include "KivEditor/ColorCopyText.h"

#include <QColorSpace>
#include <gtest/gtest.h>

namespace {

TEST(ColorCopyText, EveryFormatOfOneColour)
{
    struct Row {
        const char* name;
        QColor color;
        std::array<const char*, 7> texts; // hex, hexNoHash, rgb, hsl, oklch, swift, cssVar
    };
    const Row rows[] = {
        { "orange", QColor::fromRgbF(1.0f, 0.42f, 0.24f),
            { "#FF6B3D", "FF6B3D", "rgb(255, 107, 61)", "hsl(14, 100%, 62%)", "oklch(70.5% 0.191 37.5)",
                "Color(red: 1.000, green: 0.420, blue: 0.240)", "--color: #ff6b3d;" } },
        { "white: no hue, no chroma", QColor(255, 255, 255),
            { "#FFFFFF", "FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)", nullptr,
                "Color(red: 1.000, green: 1.000, blue: 1.000)", "--color: #ffffff;" } },
        // Alpha is left out of every notation.
        { "half-transparent orange", QColor::fromRgbF(1.0f, 0.42f, 0.24f, 0.5f),
            { "#FF6B3D", "FF6B3D", "rgb(255, 107, 61)", "hsl(14, 100%, 62%)", "oklch(70.5% 0.191 37.5)",
                "Color(red: 1.000, green: 0.420, blue: 0.240)", "--color: #ff6b3d;" } },
        // Green and blue share the maximum: green is tested first. Halves round away from zero.
        { "cyan", QColor(0, 255, 255),
            { "#00FFFF", "00FFFF", "rgb(0, 255, 255)", "hsl(180, 100%, 50%)", nullptr, nullptr, nullptr } },
        // The hue of a colour whose red is largest and blue above green wraps below zero.
        { "pink", QColor(255, 0, 128),
            { "#FF0080", "FF0080", "rgb(255, 0, 128)", "hsl(330, 100%, 50%)", nullptr, nullptr, nullptr } },
        { "dark grey", QColor(64, 64, 64),
            { "#404040", "404040", "rgb(64, 64, 64)", "hsl(0, 0%, 25%)", nullptr, nullptr,
                "--color: #404040;" } },
    };
    const ColorCopyFormat formats[]
        = { ColorCopyFormat::hex, ColorCopyFormat::hexNoHash, ColorCopyFormat::rgb, ColorCopyFormat::hsl,
              ColorCopyFormat::oklch, ColorCopyFormat::swift, ColorCopyFormat::cssVar };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (size_t i = 0; i < 7; ++i) {
            if (row.texts[i]) {
                EXPECT_EQ(colorCopyText(row.color, formats[i]), QString::fromUtf8(row.texts[i]))
                    << rawValue(formats[i]).toStdString();
            }
        }
    }
    // Greys show no chroma whatever their (arbitrary) hue.
    EXPECT_TRUE(
        colorCopyText(QColor(255, 255, 255), ColorCopyFormat::oklch).startsWith("oklch(100.0% 0.000"));
    EXPECT_TRUE(colorCopyText(QColor(64, 64, 64), ColorCopyFormat::oklch).contains(" 0.000 "));
}

TEST(ColorCopyTextSample, ReadsTheColourAPixelShows)
{
    QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(2, 1, qPremultiply(qRgba(255, 0, 0, 128))); // half-transparent red
    image.setPixel(3, 2, qRgb(200, 100, 50));

    EXPECT_EQ(sampleColor(image, 3, 2), QColor(200, 100, 50));
    // Not the premultiplied bytes (128, 0, 0): the red it shows, at half alpha.
    const auto half = sampleColor(image, 2, 1);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->red(), 255);
    EXPECT_EQ(half->green(), 0);
    EXPECT_EQ(half->alpha(), 128);

    for (const QPoint outside : { QPoint(-1, 0), QPoint(0, -1), QPoint(4, 0), QPoint(0, 3) })
        EXPECT_FALSE(sampleColor(image, outside.x(), outside.y()));
    EXPECT_FALSE(sampleColor(QImage(), 0, 0));
}

TEST(ColorCopyTextSample, ConvertsATaggedImageToSRGB)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const auto color = sampleColor(image, 0, 0);
    ASSERT_TRUE(color);
    // Display P3's primaries are wider: the same bytes are a more saturated orange in sRGB.
    EXPECT_GT(color->red(), 200);
    EXPECT_LT(color->blue(), 50);
    EXPECT_EQ(color->alpha(), 255);
}

} // namespace
