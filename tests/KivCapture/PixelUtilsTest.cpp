// The pixel utilities over small images painted in the test: byte layout, edge search, colours and
// their texts, content bounds, trimming, flips and quarter turns.
#include "KivCapture/PixelUtils.h"

#include "KivKit/Settings/AppSettings.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace PixelUtils;

// Each pixel function is called on a small image painted here, and its result is compared with
// values worked out by hand. The functions return an optional, so the tests check both the value
// and the inputs that give none, such as a null image. The helpers build the inputs: this one
// fills every pixel, which matters because a new QImage starts with undefined contents, and its
// default format has no alpha, so tests about transparency pass an ARGB format. The colour copy
// format is the one shared setting changed, and its test ends with it set to hex.
QImage filled(int width, int height, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

TEST(PixelUtilsTest, RGBAPixelsArePackedTopDownInRGBAOrderPremultiplied)
{
    QImage image = filled(3, 2, Qt::transparent, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(10, 20, 30));
    // This format stores colour without the alpha multiplied in, so the scaled values expected
    // below have to come from the conversion.
    image.setPixelColor(2, 1, QColor(200, 100, 50, 128));
    const std::optional<RGBAPixels> pixels = rgbaPixels(image);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->width, 3);
    EXPECT_EQ(pixels->height, 2);
    // Rows are packed without padding: 3 pixels × 4 bytes = 12, and two rows make 24.
    EXPECT_EQ(pixels->bytesPerRow, 12);
    ASSERT_EQ(pixels->bytes.size(), 24);
    // A plain char may be signed, in which case 255 would read as -1 without the cast.
    const auto byte = [&](int offset) { return static_cast<uchar>(pixels->bytes[offset]); };
    // Three different values tell the channel order apart: blue first would put 30 here. The pixel
    // is opaque, so premultiplying leaves it unchanged.
    EXPECT_EQ(byte(0), 10);
    EXPECT_EQ(byte(1), 20);
    EXPECT_EQ(byte(2), 30);
    EXPECT_EQ(byte(3), 255);
    // Row 1, pixel 2 starts at byte 20. Finding the second pixel there also proves that the top
    // row comes first.
    const int last = 1 * 12 + 4 * 2;
    EXPECT_NEAR(byte(last + 0), 100, 1); // 200 × 128 / 255
    EXPECT_NEAR(byte(last + 1), 50, 1);
    EXPECT_NEAR(byte(last + 2), 25, 1);
    EXPECT_EQ(byte(last + 3), 128);

    // Qt makes a null image when a side is 0, so both calls must give no pixels.
    EXPECT_FALSE(rgbaPixels(QImage()).has_value());
    EXPECT_FALSE(rgbaPixels(QImage(0, 5, QImage::Format_RGB32)).has_value());
}

// A white image of `size` pixels with a black line `width` pixels wide starting at pixel `at`,
// vertical (a column band) or horizontal (a row band), covering `coverage` of the other axis.
QImage withLine(QSize size, bool vertical, int at, int width, double coverage = 1.0)
{
    // The line starts at the top or left end of the other axis, and its covered length is cut down
    // to whole pixels.
    QImage image = filled(size.width(), size.height(), Qt::white);
    QPainter painter(&image);
    if (vertical)
        painter.fillRect(QRect(at, 0, width, int(size.height() * coverage)), Qt::black);
    else
        painter.fillRect(QRect(0, at, int(size.width() * coverage), width), Qt::black);
    return image;
}

TEST(PixelUtilsTest, ContentEdgeIsTheNearestStrongLineWithinReach)
{
    struct Row {
        const char* name;
        bool vertical;
        int lineAtPoints; // the line's first pixel, in points from the point
        double scale;
        std::optional<double> expected; // the edge, in points from the point
    };
    const Row rows[] = {
        { "vertical line 4 pt right at 2x", true, 4, 2, 4 },
        { "vertical line 7 pt right at 2x", true, 7, 2, std::nullopt },
        // A line before the point is found by its boundary that faces the point.
        { "vertical line 3 pt left at 1x", true, -3, 1, -1 },
        { "horizontal line 5 pt below at 2x", false, 5, 2, 5 },
        { "horizontal line 6 pt above at 1x", false, -6, 1, -4 },
    };
    const double x = 50, y = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The image is 100 × 80 points, so its pixel size grows with the scale while the point
        // searched from stays at (50, 40).
        const QSize size(int(100 * row.scale), int(80 * row.scale));
        // For the first row, (50 + 4) × 2 puts the line at pixel 108, and the search has to return
        // 54 points.
        const int at = int(((row.vertical ? x : y) + row.lineAtPoints) * row.scale);
        const QImage image = withLine(size, row.vertical, at, int(2 * row.scale));
        const std::optional<double> edge = findContentEdge(image, row.vertical, x, y, 6, row.scale);
        if (!row.expected) {
            EXPECT_FALSE(edge.has_value());
            continue;
        }
        ASSERT_TRUE(edge.has_value());
        // The edge comes back as a position in the image, in points, not as a distance from the
        // search point.
        EXPECT_DOUBLE_EQ(*edge, (row.vertical ? x : y) + *row.expected);
    }
}

TEST(PixelUtilsTest, ContentEdgeNeedsEightyPercentOfTheBandToChange)
{
    // The band across a vertical edge at 1x is 2 × max(6, 8) = 16 rows high, centred on the point.
    struct Row {
        int blackRows;
        bool edge;
    };
    // 80 % of 16 rows is 12.8, so 13 is the first whole number that passes; 12 and 13 pin the
    // limit from both sides.
    for (const Row row : { Row { 11, false }, Row { 12, false }, Row { 13, true }, Row { 16, true } }) {
        SCOPED_TRACE(row.blackRows);
        QImage image = filled(100, 100, Qt::white);
        QPainter painter(&image);
        // The black starts at the band's top row, 42, so all its rows count. Its left side is 3
        // points from the search point, and its right side, at 58, is out of reach.
        painter.fillRect(QRect(53, 50 - 8, 5, row.blackRows), Qt::black);
        painter.end();
        // 13 of 16 rows is 81 %; 12 is 75 %.
        EXPECT_EQ(findContentEdge(image, true, 50, 50, 6, 1).has_value(), row.edge);
    }
}

TEST(PixelUtilsTest, ContentEdgeRefusesWhatItCannotSearch)
{
    // The line is 2 points from x 50, so a vertical search there with a usable image and scale has
    // an edge to find; the refusals come from the arguments.
    const QImage image = withLine(QSize(100, 100), true, 52, 2);
    EXPECT_FALSE(findContentEdge(QImage(), true, 50, 50, 6, 1).has_value());
    EXPECT_FALSE(findContentEdge(image, true, 50, 50, 6, 0).has_value());
    // A band that falls outside the image, or is cut to fewer than 3 pixels.
    EXPECT_FALSE(findContentEdge(image, true, 500, 50, 6, 1).has_value());
    // A reach of 6 around y -9 spans -15 to -3, all of it above the image.
    EXPECT_FALSE(findContentEdge(image, false, 50, -9, 6, 1).has_value());
    // Two edges at the same distance: the one at the smaller position wins.
    QImage twin = filled(100, 100, Qt::white);
    // Both near boundaries are 3 points from x 50. The outer sides, at 40 and 58, are beyond the
    // reach of 6 and cannot interfere.
    QPainter painter(&twin);
    painter.fillRect(QRect(40, 0, 7, 100), Qt::black); // its right boundary at 47
    painter.fillRect(QRect(53, 0, 5, 100), Qt::black); // its left boundary at 53
    painter.end();
    EXPECT_EQ(findContentEdge(twin, true, 50, 50, 6, 1), std::optional<double>(47));
}

TEST(PixelUtilsTest, AverageColourSamplesAGridOnLargeImages)
{
    // Even columns black, odd columns white: the 2-pixel grid of a 1000 × 1000 image sees only black.
    const auto stripes = [](int side) {
        QImage image = filled(side, side, Qt::white);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; x += 2)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
        return image;
    };
    // Steps of 2 from column 0 land on 0, 2, 4 and so on, all of them black. If every pixel were
    // read, the average would be grey.
    EXPECT_EQ(averageColor(stripes(1000))->name(), "#000000");
    // At this size both kinds of column are read: half 0 and half 255 average 127.5, which rounds
    // to 128, or 80 in hex.
    EXPECT_EQ(averageColor(stripes(400))->name(), "#808080");
    const std::optional<QColor> flat = averageColor(filled(3, 3, QColor(12, 34, 56)));
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->name(), "#0c2238");
    EXPECT_EQ(flat->alphaF(), 1.0f);
    EXPECT_FALSE(averageColor(QImage()).has_value());
}

TEST(PixelUtilsTest, ColourAtPixelIsOpaqueAndNoneOutsideTheImage)
{
    QImage image = filled(4, 3, Qt::white, QImage::Format_ARGB32);
    // The last valid pixel of a 4 × 3 image, coloured apart from the rest so that swapped or
    // shifted coordinates are noticed.
    image.setPixelColor(3, 2, QColor(255, 0, 0, 255));
    EXPECT_EQ(colorAtPixel(image, 3, 2)->name(), "#ff0000");
    EXPECT_EQ(colorAtPixel(image, 0, 0)->alphaF(), 1.0f);
    // Each point is one step past a different edge, with the other coordinate still valid, so each
    // limit is tested alone.
    for (const QPoint outside : { QPoint(4, 0), QPoint(0, 3), QPoint(-1, 0), QPoint(0, -1) }) {
        SCOPED_TRACE(testing::Message() << outside.x() << "," << outside.y());
        EXPECT_FALSE(colorAtPixel(image, outside.x(), outside.y()).has_value());
    }
}

TEST(PixelUtilsTest, ColourTextsInEveryFormat)
{
    struct Row {
        ColorCopyFormat format;
        QColor color;
        const char* text;
    };
    const QColor red(255, 0, 0), grey(128, 128, 128), teal(0x12, 0x80, 0x7F);
    // The oklch and cssVar formats give the same text as hex. For teal (18, 128, 127) in hsl, the
    // range is 110 and the sum of highest and lowest is 146: saturation 110 / 146 is 75 %,
    // lightness 146 / 510 is 29 %, and hue 60 × (2 + 109 / 110) is 179. Greys have no hue, so hue
    // and saturation are 0.
    const Row rows[] = {
        { ColorCopyFormat::hex, red, "#FF0000" },
        { ColorCopyFormat::hexNoHash, red, "FF0000" },
        { ColorCopyFormat::rgb, red, "rgb(255, 0, 0)" },
        { ColorCopyFormat::hsl, red, "hsl(0, 100%, 50%)" },
        { ColorCopyFormat::swift, red, "Color(red: 1.000, green: 0.000, blue: 0.000)" },
        { ColorCopyFormat::oklch, red, "#FF0000" },
        { ColorCopyFormat::cssVar, red, "#FF0000" },
        { ColorCopyFormat::hsl, grey, "hsl(0, 0%, 50%)" },
        { ColorCopyFormat::hsl, Qt::white, "hsl(0, 0%, 100%)" },
        { ColorCopyFormat::hsl, Qt::black, "hsl(0, 0%, 0%)" },
        { ColorCopyFormat::hsl, teal, "hsl(179, 75%, 29%)" },
        { ColorCopyFormat::rgb, teal, "rgb(18, 128, 127)" },
        { ColorCopyFormat::hex, teal, "#12807F" },
        { ColorCopyFormat::swift, grey, "Color(red: 0.502, green: 0.502, blue: 0.502)" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(overlayColorCopyText(row.color, row.format), row.text);
    }
    // Without a format the setting decides.
    AppSettings::shared().setColorCopyFormat(ColorCopyFormat::rgb);
    // The same call without a format gives different text once the setting changes, so the setting
    // is read at each call.
    EXPECT_EQ(overlayColorCopyText(red), "rgb(255, 0, 0)");
    AppSettings::shared().setColorCopyFormat(ColorCopyFormat::hex);
    EXPECT_EQ(overlayColorCopyText(red), "#FF0000");
}

TEST(PixelUtilsTest, ContentBoundsFindWhatDiffersFromTheCornersBackground)
{
    struct Row {
        const char* name;
        std::function<QImage()> make;
        std::optional<QRect> bounds;
    };
    const Row rows[] = {
        { "uniform", [] { return filled(20, 10, Qt::white); }, std::nullopt },
        { "uniform border around a picture",
            [] {
                QImage image = filled(30, 20, QColor(240, 240, 240));
                // The temporary painter is gone at the end of this statement, so the image is no
                // longer being painted when it is returned.
                QPainter(&image).fillRect(QRect(5, 4, 12, 9), Qt::darkBlue);
                return image;
            },
            QRect(5, 4, 12, 9) },
        { "within tolerance counts as background",
            [] {
                QImage image = filled(30, 20, QColor(240, 240, 240));
                QPainter painter(&image);
                // The channels differ from 240 by 10, 10 and 5. A difference equal to the
                // tolerance still counts as background.
                painter.fillRect(QRect(2, 2, 5, 5), QColor(250, 230, 245)); // off by 10 at most
                // One channel off by 11 is enough to make these two pixels content, and they alone
                // set the bounds.
                painter.fillRect(QRect(10, 12, 2, 1), QColor(229, 240, 240)); // off by 11
                return image;
            },
            QRect(10, 12, 2, 1) },
        { "three white corners and one black",
            [] {
                QImage image = filled(10, 10, Qt::white);
                image.setPixel(9, 9, qRgb(0, 0, 0));
                return image;
            },
            QRect(9, 9, 1, 1) },
        { "the colour most corners share wins",
            [] {
                // Most of the image is black, but three of its four corners end up white, so white
                // is the background and the black is content. Row 0 is all white, which leaves
                // rows 1 to 9 across the full width.
                QImage image = filled(10, 10, Qt::black);
                QPainter painter(&image);
                painter.fillRect(QRect(0, 0, 10, 1), Qt::white); // both top corners white
                painter.fillRect(QRect(0, 9, 1, 1), Qt::white); // and the bottom-left one
                return image;
            },
            QRect(0, 1, 10, 9) },
        { "too small", [] { return filled(2, 10, Qt::white); }, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(contentBounds(row.make(), 10), row.bounds);
    }
}

TEST(PixelUtilsTest, TrimKeepsEveryPixelWithAnyAlpha)
{
    QImage image = filled(40, 30, Qt::transparent, QImage::Format_ARGB32_Premultiplied);
    // Black at the lowest alpha above zero, placed outside the blue area, so it widens the result
    // only if any alpha at all counts.
    image.setPixelColor(7, 5, QColor(0, 0, 0, 1));
    QPainter(&image).fillRect(QRect(10, 8, 20, 15), Qt::blue);
    const std::optional<QImage> trimmed = trimTransparent(image);
    ASSERT_TRUE(trimmed.has_value());
    // The kept area runs from the faint pixel at (7, 5) to the last blue one at (29, 22): 23
    // columns and 18 rows.
    EXPECT_EQ(trimmed->size(), QSize(23, 18));
    // The source pixel (10, 8), the first blue one, moves by (7, 5) to (3, 3).
    EXPECT_EQ(trimmed->pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_TRUE(trimmed->hasAlphaChannel());

    // With no visible pixel there is nothing to keep, so the result is empty and not an image of
    // size zero.
    EXPECT_FALSE(trimTransparent(filled(5, 5, Qt::transparent, QImage::Format_ARGB32)).has_value());
    // An image without an alpha channel counts as fully opaque and keeps its size.
    EXPECT_EQ(trimTransparent(filled(5, 4, Qt::red))->size(), QSize(5, 4));
}

// A 3 × 2 image whose pixels are all different.
QImage numbered()
{
    // Red encodes the column and green the row, so (2, 1) is (20, 100, 50) and each pixel can be
    // recognised wherever it lands.
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(10 * x, 100 * y, 50));
    }
    return image;
}

TEST(PixelUtilsTest, FlipsAndQuarterTurnsMovePixelsExactly)
{
    const QImage source = numbered();
    struct Row {
        const char* name;
        std::function<std::optional<QImage>()> turn;
        QSize size;
        // Where source pixel (x, y) lands.
        std::function<QPoint(int, int)> lands;
    };
    // Clockwise, (0, 0) goes to (1, 0) and (2, 0) to (1, 2). Counter-clockwise, (0, 0) goes to (0,
    // 2), the bottom of the left-hand column.
    const Row rows[] = {
        { "flip", [&] { return flipVertically(source); }, QSize(3, 2),
            [](int x, int y) { return QPoint(x, 1 - y); } },
        // Clockwise the top row becomes the right-hand column.
        { "clockwise", [&] { return rotateQuarterTurn(source, true); }, QSize(2, 3),
            [](int x, int y) { return QPoint(1 - y, x); } },
        { "counter-clockwise", [&] { return rotateQuarterTurn(source, false); }, QSize(2, 3),
            [](int x, int y) { return QPoint(y, 2 - x); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QImage> turned = row.turn();
        ASSERT_TRUE(turned.has_value());
        // Stops the row on a wrong size, since the pixel reads below would then fall outside the
        // image.
        ASSERT_EQ(turned->size(), row.size);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const QPoint to = row.lands(x, y);
                EXPECT_EQ(turned->pixel(to), source.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(rotateQuarterTurn(filled(200, 100, Qt::red), true)->size(), QSize(100, 200));
    EXPECT_FALSE(flipVertically(QImage()).has_value());
    EXPECT_FALSE(rotateQuarterTurn(QImage(), false).has_value());
}

} // namespace
