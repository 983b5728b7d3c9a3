/*
 * Checks cropping, bitmap copies and the permission answers without a display. A numbered image,
 * whose colours encode each pixel's position, is fed to the crop and copy functions, and the
 * results are compared with Qt's own copy or with the source pixels. The permission test swaps in
 * a probe, which is shared by the whole process, and takes it out again at the end.
 */
#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/Screen/ScreenPermission.h"

#include <QColorSpace>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Every pixel different, so a crop that is off by one shows.
QImage numbered(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Red holds x and green holds y, so pixels stay distinct while neither side exceeds 256.
    // Formats other than RGB32 get alpha 200, which makes the image truly translucent.
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x, y, (x + y) & 0xff, format == QImage::Format_RGB32 ? 255 : 200));
    }
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

// Position and size are scaled to pixels and rounded, and only then cut to the image. In the first
// row 10.25 × 2 = 20.5 rounds to 21, and 20 × 2 gives 40. Nothing is returned when no pixel is
// left, as in the second row, which starts at pixel 120 of a 100-pixel image.
TEST(ScreenGrabberTest, CropRoundsEachNumberHalfAwayFromZeroThenClips)
{
    const QImage image = numbered(100, 100);
    struct Row {
        QRectF points;
        double scale;
        std::optional<QRect> pixels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The 1e300 row lies far beyond the range of int and must still clip to the whole image
    // instead of wrapping; a NaN coordinate yields no crop.
    const Row rows[] = {
        { QRectF(10.25, 10.25, 20, 20), 2, QRect(21, 21, 40, 40) },
        { QRectF(60, 60, 40, 40), 2, std::nullopt },
        { QRectF(0, 0, 100, 100), 1, QRect(0, 0, 100, 100) },
        { QRectF(-5, -5, 10, 10), 1, QRect(0, 0, 5, 5) },
        { QRectF(90, 95, 50, 50), 1, QRect(90, 95, 10, 5) },
        { QRectF(10, 10, 0.2, 5), 2, std::nullopt }, // 0.4 px rounds to nothing
        { QRectF(10, 10, 0.25, 5), 2, QRect(20, 20, 1, 10) }, // 0.5 px rounds up to one
        { QRectF(99.6, 0, 1, 1), 1, std::nullopt }, // rounds to 100: outside
        { QRectF(-1e300, -1e300, 2e300, 2e300), 1, QRect(0, 0, 100, 100) },
        { QRectF(nan, 0, 10, 10), 1, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
            << row.points.x() << "," << row.points.y() << " " << row.points.width() << "x"
            << row.points.height() << " @" << row.scale);
        const std::optional<QImage> cut = ScreenGrabber::crop(image, row.points, row.scale);
        // Fatal on a mismatch, so past this point both optionals are set or both are empty, and
        // the one check of cut below covers row.pixels too.
        ASSERT_EQ(cut.has_value(), row.pixels.has_value());
        if (!cut)
            continue;
        EXPECT_EQ(cut->size(), row.pixels->size());
        EXPECT_EQ(*cut, image.copy(*row.pixels));
    }
}

TEST(ScreenGrabberTest, CopiesOwnTheirPixelsInTheLayoutTheirAlphaAsksFor)
{
    QImage opaque = numbered(8, 4);
    opaque.setColorSpace(QColorSpace::DisplayP3);
    QImage unmarked = numbered(8, 4);
    // An invalid colour space means the image carries no marking. Its copy comes out as sRGB,
    // while a marked image keeps its own space, as the Display P3 one does.
    unmarked.setColorSpace(QColorSpace());
    EXPECT_EQ(ScreenGrabber::copyToBitmap(unmarked)->colorSpace(), QColorSpace(QColorSpace::SRgb));
    const std::optional<QImage> copy = ScreenGrabber::copyToBitmap(opaque);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->format(), QImage::Format_RGB32);
    EXPECT_EQ(copy->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // Painting on the source afterwards leaves the copy as it was.
    const QImage before = *copy;
    opaque.fill(Qt::black);
    EXPECT_EQ(*copy, before);
    EXPECT_NE(copy->constBits(), opaque.constBits());

    const QImage translucent = numbered(8, 4, QImage::Format_ARGB32);
    const std::optional<QImage> alphaCopy = ScreenGrabber::copyToBitmap(translucent);
    ASSERT_TRUE(alphaCopy);
    EXPECT_EQ(alphaCopy->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(alphaCopy->colorSpace(), QColorSpace(QColorSpace::SRgb));
    // Premultiplying rounds each colour, so only alpha survives exactly. Red 3 at alpha 200 is
    // stored as 3 × 200 / 255 ≈ 2 and comes back as about 2.55, hence the tolerance of 1 below.
    const QRgb kept = alphaCopy->convertToFormat(QImage::Format_ARGB32).pixel(3, 2);
    const QRgb original = translucent.pixel(3, 2);
    EXPECT_EQ(qAlpha(kept), qAlpha(original));
    EXPECT_NEAR(qRed(kept), qRed(original), 1);
    EXPECT_NEAR(qBlue(kept), qBlue(original), 1);

    // An image over memory it does not own (as a shared-memory grab is) comes out owning a copy.
    std::vector<uchar> buffer(16 * 4, 0x7f);
    // Four pixels of 4 bytes make the 16-byte lines, and four lines fill the 64-byte buffer.
    // QImage only points at this memory, so the buffer must outlive it.
    QImage borrowed(buffer.data(), 4, 4, 16, QImage::Format_RGB32);
    borrowed.setColorSpace(QColorSpace::SRgb);
    const std::optional<QImage> owned = ScreenGrabber::copyToBitmap(borrowed);
    ASSERT_TRUE(owned);
    // A copy still reading from the buffer would now show black instead of 0x7f.
    std::fill(buffer.begin(), buffer.end(), 0);
    EXPECT_EQ(owned->pixel(0, 0), qRgb(0x7f, 0x7f, 0x7f));

    EXPECT_FALSE(ScreenGrabber::copyToBitmap(QImage()));
    EXPECT_EQ(ScreenGrabber::errorDescription(ScreenGrabError::noDisplay), QStringLiteral("No display"));
    // Pins the numeric value, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(ScreenGrabError::noDisplay), 1);
}

TEST(ScreenPermissionTest, NothingIsGrantedWithoutAnXServerUnlessTheProbeSaysSo)
{
    EXPECT_FALSE(ScreenPermission::isScreenCaptureGranted());
    EXPECT_FALSE(ScreenPermission::requestScreenCapture());
    EXPECT_FALSE(ScreenPermission::isAccessibilityTrusted());
    EXPECT_FALSE(ScreenPermission::canPostEvents());
    EXPECT_FALSE(ScreenPermission::canPaste());
    EXPECT_FALSE(ScreenPermission::requestPostEventAccess(false));

    // There is still no X server, so the answers below can turn true only through the probe.
    ScreenPermission::setProbe({ [] { return true; }, [] { return true; } });
    EXPECT_TRUE(ScreenPermission::isScreenCaptureGranted());
    EXPECT_TRUE(ScreenPermission::canPaste());
    EXPECT_TRUE(ScreenPermission::requestPostEventAccess(true));
    // Without the reset, later tests in this process would go on seeing everything granted.
    ScreenPermission::resetProbe();
    EXPECT_FALSE(ScreenPermission::isScreenCaptureGranted());
}

} // namespace
