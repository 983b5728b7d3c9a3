/*
 * Checks ImageCodec on pictures built in memory: encoding to PNG and JPEG, decoding, flattening
 * onto white, shrinking, and the photo-like and transparency tests. The resolution is read
 * straight from the encoded bytes by small parsers here, so a wrong header cannot be hidden by a
 * decoder that misreads it the same way. The decoding tests feed on the encoder's own output, so a
 * broken encoder fails them too. Where a picture must come back untouched, cache keys are
 * compared, which tells shared pixel data from an equal copy. The tests share no state and may run
 * in any order.
 */
#include "KivKit/Image/ImageCodec.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

// The data of the first chunk of that type in a PNG stream; empty when there is none.
QByteArray pngChunk(const QByteArray& png, const char* type)
{
    // The first chunk follows the 8-byte PNG signature.
    qsizetype at = 8;
    // A chunk takes at least 12 bytes: 4 of length, 4 of type and 4 of checksum. Fewer bytes left
    // means there is no further chunk to read.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == type)
            return png.mid(at + 8, length);
        // The length field counts the data alone, so the other 12 bytes are added. The 13-byte
        // IHDR at 8 puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return {};
}

// The fields of a JFIF header are unsigned, so -1 can come only from a missing or cut header and
// never matches an expected density.
struct Density {
    int units = -1;
    int x = -1;
    int y = -1;
};

Density jfifDensity(const QByteArray& jpeg)
{
    // The explicit length of 5 keeps the closing zero byte in the search; a plain C string would
    // end before it.
    const qsizetype at = jpeg.indexOf(QByteArray("JFIF\0", 5));
    // Five bytes of identifier, two of version, one of units and two for each density make 12, the
    // last byte read below.
    if (at < 0 || at + 12 > jpeg.size())
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(jpeg.constData() + at + 7);
    return { bytes[0], qFromBigEndian<quint16>(bytes + 1), qFromBigEndian<quint16>(bytes + 3) };
}

// The same seed gives the same picture on each run, so results that depend on the noise are
// repeatable.
QImage noise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

// The default format has an alpha channel even when the colour is opaque. Tests that need a
// picture without one must name another format.
QImage solid(int width, int height, QColor colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// A 96 × 96 grey image whose first `flatPairs` horizontally adjacent pairs (row by row) are equal
// and whose other pairs differ by 200 in every channel.
QImage withFlatPairs(int flatPairs)
{
    // Each of the 96 rows has 95 neighbouring pairs, 9120 in all, which sets the scale for
    // `flatPairs`. The size matches the thumbnail the photo test counts on.
    QImage image(96, 96, QImage::Format_RGB32);
    int pair = 0;
    for (int y = 0; y < 96; ++y) {
        int value = 0;
        image.setPixel(0, y, qRgb(value, value, value));
        // The pair counter runs on across rows while the value restarts at 0 in each, so the step
        // from one row's end to the next row's start is never counted.
        for (int x = 1; x < 96; ++x, ++pair) {
            if (pair >= flatPairs)
                value = value == 0 ? 200 : 0;
            image.setPixel(x, y, qRgb(value, value, value));
        }
    }
    return image;
}

// A 96 × 96 image in which every horizontal pair differs by exactly `step`, spread over R, G, B.
QImage alternatingWithStep(int step)
{
    // Red takes what the division leaves over, so the three differences add up to `step` exactly:
    // 7 gives 3 + 2 + 2, and 6 gives 2 + 2 + 2.
    const int other = step / 3;
    const QRgb lighter = qRgb(100 + step - 2 * other, 100 + other, 100 + other);
    QImage image(96, 96, QImage::Format_RGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            image.setPixel(x, y, x % 2 ? lighter : qRgb(100, 100, 100));
    return image;
}

// Looks at the colour channels only; alpha is ignored.
bool isWhite(QRgb pixel, int tolerance)
{
    return qRed(pixel) >= 255 - tolerance && qGreen(pixel) >= 255 - tolerance
        && qBlue(pixel) >= 255 - tolerance;
}

} // namespace

TEST(ImageCodecEncoding, PngCarriesTheResolutionInPhys)
{
    struct Row {
        double dpi;
        quint32 dotsPerMetre;
    };
    // Dots per metre are dpi / 0.0254 rounded to the nearest whole number: 72 gives 2834.6, so
    // 2835, while 144 gives 5669.3, so 5669. Truncating would fail the rows for 72, 216 and 96.
    const Row rows[] = { { 72, 2835 }, { 144, 5669 }, { 216, 8504 }, { 96, 3780 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dpi);
        const std::optional<QByteArray> png = ImageCodec::pngData(solid(2, 2, Qt::red), row.dpi);
        ASSERT_TRUE(png);
        ASSERT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
        const QByteArray phys = pngChunk(*png, "pHYs");
        // Two 4-byte densities and one unit byte.
        ASSERT_EQ(phys.size(), 9);
        EXPECT_EQ(qFromBigEndian<quint32>(phys.constData()), row.dotsPerMetre);
        EXPECT_EQ(qFromBigEndian<quint32>(phys.constData() + 4), row.dotsPerMetre);
        EXPECT_EQ(phys.at(8), 1) << "unit is the metre";
    }
}

TEST(ImageCodecEncoding, PngKeepsPixelsAndTransparency)
{
    QImage image(7, 5, QImage::Format_ARGB32);
    // Alpha runs from 0 to 240, so no pixel is opaque. Column 0 has alpha 0 but still carries
    // green and blue, which a trip through premultiplied pixels would lose.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixel(x, y, qRgba(x * 30, y * 50, 90, x * 40));
    const std::optional<QByteArray> png = ImageCodec::pngData(image, 144);
    ASSERT_TRUE(png);
    const std::optional<QImage> decoded = ImageCodec::decodeData(*png);
    ASSERT_TRUE(decoded);
    // Images of different formats never compare equal, so the decoded one is brought to the
    // source's format first.
    EXPECT_EQ(decoded->convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_TRUE(ImageCodec::hasTransparency(*decoded));
}

TEST(ImageCodecEncoding, JpegIsFlattenedOnWhiteWithJfifDensity)
{
    for (const double dpi : { 72.0, 144.0 }) {
        SCOPED_TRACE(dpi);
        // Qt::transparent is black with alpha 0. Dropping the alpha instead of compositing would
        // give a black picture, not a white one.
        const std::optional<QByteArray> jpeg = ImageCodec::jpegData(solid(4, 4, Qt::transparent), 0.9, dpi);
        ASSERT_TRUE(jpeg);
        const Density density = jfifDensity(*jpeg);
        EXPECT_EQ(density.units, 1) << "dots per inch";
        EXPECT_EQ(density.x, dpi);
        EXPECT_EQ(density.y, dpi);
        const std::optional<QImage> decoded = ImageCodec::decodeData(*jpeg);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->size(), QSize(4, 4));
        // JPEG is lossy, so each channel may fall up to 2 short of 255.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_TRUE(isWhite(decoded->pixel(x, y), 2)) << x << "," << y;
    }
}

TEST(ImageCodecEncoding, JpegQualityChangesTheSize)
{
    // Noise hardly compresses, so the quality setting shows clearly in the size. A plain picture
    // would be mostly headers at either quality.
    const QImage image = noise(64, 64, 7);
    const std::optional<QByteArray> low = ImageCodec::jpegData(image, 0.1, 72);
    const std::optional<QByteArray> high = ImageCodec::jpegData(image, 1.0, 72);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size() * 2, high->size());
}

TEST(ImageCodecEncoding, NullImagesGiveNothing)
{
    EXPECT_FALSE(ImageCodec::pngData(QImage(), 72));
    EXPECT_FALSE(ImageCodec::jpegData(QImage(), 0.9, 72));
}

TEST(ImageCodecFlatten, OpaqueImagesComeBackUnchanged)
{
    // None of these formats has an alpha channel, so there is nothing to composite.
    for (const QImage::Format format :
        { QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Grayscale8 }) {
        SCOPED_TRACE(format);
        const QImage image = solid(3, 2, Qt::darkCyan, format);
        const QImage result = ImageCodec::flattened(image);
        EXPECT_EQ(result.cacheKey(), image.cacheKey()) << "the same image, not a copy";
    }
    EXPECT_TRUE(ImageCodec::flattened(QImage()).isNull());
}

TEST(ImageCodecFlatten, TransparencyIsCompositedOntoWhite)
{
    struct Row {
        const char* label;
        QImage image;
        QRgb expected;
    };
    // With a ratio of 2, a painter sees this 6 × 4 image as 3 × 2 units. Mixing up the two sizes
    // would scale or misplace the picture.
    QImage retina = solid(6, 4, QColor(0, 0, 255));
    retina.setDevicePixelRatio(2);
    // Alpha 128 over white leaves 255 - 128 = 127 of the white in each channel, hence 255, 127,
    // 127 for half red and 127 throughout for half black.
    const Row rows[] = {
        { "fully transparent", solid(5, 3, Qt::transparent), qRgb(255, 255, 255) },
        { "half red", solid(5, 3, QColor(255, 0, 0, 128)), qRgb(255, 127, 127) },
        { "half red, premultiplied", solid(5, 3, QColor(255, 0, 0, 128), QImage::Format_ARGB32_Premultiplied),
            qRgb(255, 127, 127) },
        { "half black, RGBA", solid(5, 3, QColor(0, 0, 0, 128), QImage::Format_RGBA8888),
            qRgb(127, 127, 127) },
        { "opaque with an alpha channel and a device pixel ratio", retina, qRgb(0, 0, 255) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const QImage result = ImageCodec::flattened(row.image);
        ASSERT_EQ(result.size(), row.image.size());
        EXPECT_FALSE(result.hasAlphaChannel());
        // The far corner shows whether the whole area was covered, which matters most for the row
        // with a device pixel ratio.
        for (const QPoint corner : { QPoint(0, 0), QPoint(result.width() - 1, result.height() - 1) }) {
            const QRgb pixel = result.pixel(corner);
            EXPECT_NEAR(qRed(pixel), qRed(row.expected), 1);
            EXPECT_NEAR(qGreen(pixel), qGreen(row.expected), 1);
            EXPECT_NEAR(qBlue(pixel), qBlue(row.expected), 1);
        }
    }
}

TEST(ImageCodecDownscale, SizesAreTruncatedAndAtLeastOne)
{
    struct Row {
        QSize size;
        double factor;
        QSize expected;
    };
    // 7 / 2 = 3.5 becomes 3 and 50 / 3 = 16.7 becomes 16, so rounding to nearest would fail. 1 /
    // 10 would become 0 and is raised to 1, as an image with an empty side is null.
    const Row rows[] = {
        { { 3, 3 }, 2, { 1, 1 } },
        { { 1, 1 }, 2, { 1, 1 } },
        { { 10, 7 }, 2, { 5, 3 } },
        { { 100, 50 }, 3, { 33, 16 } },
        { { 2880, 1800 }, 2, { 1440, 900 } },
        { { 5, 1 }, 10, { 1, 1 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1x%2 / %3")
                         .arg(row.size.width())
                         .arg(row.size.height())
                         .arg(row.factor)
                         .toStdString());
        const QImage result
            = ImageCodec::downscale(solid(row.size.width(), row.size.height(), Qt::red), row.factor);
        EXPECT_EQ(result.size(), row.expected);
        EXPECT_EQ(result.pixel(0, 0), qRgb(255, 0, 0));
    }
}

TEST(ImageCodecDownscale, UnusableFactorsKeepTheImage)
{
    const QImage image = solid(8, 6, Qt::green);
    // The last factor is positive and finite but would enlarge: 8 / 1e-9 is 8 billion pixels, more
    // than an int holds.
    for (const double factor : { 0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e-9 }) {
        SCOPED_TRACE(factor);
        EXPECT_EQ(ImageCodec::downscale(image, factor).cacheKey(), image.cacheKey());
    }
}

TEST(ImageCodecPhotoLike, CountsFlatPairsOnA96Thumbnail)
{
    struct Row {
        const char* label;
        QImage image;
        bool photoLike;
    };
    // A picture is photo-like only when its flat pairs stay below 0.45 of all: 0.45 × 9120 = 4104
    // is already too many, 4103 is not. A pair still counts as flat when its channel differences
    // add up to 6, but not at 7.
    const Row rows[] = {
        { "single colour", solid(96, 96, QColor(30, 60, 90)), false },
        { "single colour, other size", solid(1920, 1080, Qt::white), false },
        { "noise", noise(96, 96, 42), true },
        { "noise, stretched", noise(300, 40, 43), true },
        { "4104 flat pairs is exactly 0.45", withFlatPairs(4104), false },
        { "4103 flat pairs", withFlatPairs(4103), true },
        { "no flat pairs", withFlatPairs(0), true },
        { "every pair differs by 6", alternatingWithStep(6), false },
        { "every pair differs by 7", alternatingWithStep(7), true },
        { "fully transparent", solid(96, 96, QColor(200, 10, 10, 0)), false },
        { "null image", QImage(), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ImageCodec::isPhotoLike(row.image), row.photoLike);
    }
}

TEST(ImageCodecTransparency, OnlyPixelsBelowFullAlphaCount)
{
    QImage oneSeeThrough = solid(4, 4, Qt::blue);
    // The very last pixel, one step below opaque: a scan that stops early or allows some tolerance
    // would miss it.
    oneSeeThrough.setPixel(3, 3, qRgba(0, 0, 255, 254));
    QImage rgbaHole = solid(4, 4, Qt::blue, QImage::Format_RGBA8888);
    rgbaHole.setPixelColor(0, 2, Qt::transparent);
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // Here the transparency sits in the colour table, not in the pixels, and the second pixel uses
    // that entry.
    indexed.setColorTable({ qRgba(0, 0, 0, 0), qRgb(255, 255, 255) });
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    struct Row {
        const char* label;
        QImage image;
        bool transparent;
    };
    // An alpha channel alone is not enough: the two opaque rows have one and still expect false.
    const Row rows[] = {
        { "no alpha channel", solid(4, 4, Qt::blue, QImage::Format_RGB32), false },
        { "opaque alpha channel", solid(4, 4, Qt::blue), false },
        { "opaque, premultiplied", solid(4, 4, Qt::blue, QImage::Format_ARGB32_Premultiplied), false },
        { "one pixel at 254", oneSeeThrough, true },
        { "RGBA with a hole", rgbaHole, true },
        { "indexed with a transparent entry", indexed, true },
        { "null", QImage(), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ImageCodec::hasTransparency(row.image), row.transparent);
    }
}

TEST(ImageCodecDecode, ReadsTheFirstImageAndRefusesTheRest)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QImage image = solid(3, 2, Qt::magenta, QImage::Format_RGB32);
    const QByteArray png = *ImageCodec::pngData(image, 72);

    EXPECT_EQ(ImageCodec::decodeData(png)->convertToFormat(QImage::Format_RGB32), image);
    EXPECT_FALSE(ImageCodec::decodeData(QByteArray()));
    EXPECT_FALSE(ImageCodec::decodeData(QByteArray("definitely not an image")));
    // Half a file still has a valid signature and header, so this fails only if missing pixel data
    // counts as an error, not as a partly filled picture.
    EXPECT_FALSE(ImageCodec::decodeData(png.left(png.size() / 2))) << "truncated";

    // The content decides, not the name.
    TestSupport::writeFile(folder.filePath("named.jpg"), png);
    const std::optional<QImage> misnamed = ImageCodec::decodeFile(folder.filePath("named.jpg"));
    ASSERT_TRUE(misnamed);
    EXPECT_EQ(misnamed->size(), image.size());

    TestSupport::writeFile(folder.filePath("text.png"), "hello");
    EXPECT_FALSE(ImageCodec::decodeFile(folder.filePath("text.png")));
    EXPECT_FALSE(ImageCodec::decodeFile(folder.filePath("missing.png")));
    EXPECT_FALSE(ImageCodec::decodeFile(folder.path()));

    // A FIFO would block a reader for ever; it is refused without opening it.
    const QString fifo = folder.filePath("pipe.png");
    // Nothing opens the other end for writing, so a plain blocking open for reading would wait
    // here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ImageCodec::decodeFile(fifo));
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(ImageCodecDecode, OversizedPicturesFailCleanly)
{
    // A long strip decodes up to the side limit and not beyond it.
    const QImage fits = solid(200000, 1, Qt::black, QImage::Format_RGB32);
    // One pixel past the limit and one pixel high, so it is the side that is refused, not the
    // area.
    const QImage tooLong = solid(ImageCodec::maxDecodeSide + 1, 1, Qt::black, QImage::Format_RGB32);
    EXPECT_TRUE(ImageCodec::decodeData(*ImageCodec::pngData(fits, 72)));
    EXPECT_FALSE(ImageCodec::decodeData(*ImageCodec::pngData(tooLong, 72)));

    // A header that promises 20,000 × 20,000 pixels (1.6 GB) with no data behind it.
    QByteArray bmp("BM");
    // Writes the lowest byte first, as BMP wants: 20000 is 0x4E20 and goes out in 4 bytes as 20 4E
    // 00 00.
    const auto appendLittle = [&bmp](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.append(char((value >> (8 * i)) & 0xFF));
    };
    appendLittle(54 + 16, 4); // file size (a lie)
    appendLittle(0, 4);
    appendLittle(54, 4); // pixel data offset
    appendLittle(40, 4); // info header size
    appendLittle(20000, 4); // width
    appendLittle(20000, 4); // height
    appendLittle(1, 2); // planes
    appendLittle(32, 2); // bits per pixel
    appendLittle(0, 4); // no compression
    appendLittle(0, 4 * 5);
    // Room for just four pixels at 32 bits, against the 400 million the header announces.
    bmp.append(16, '\0');
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ImageCodec::decodeData(bmp));
    // The time limit catches a decoder that refuses only after working through the promised size.
    EXPECT_LT(timer.elapsed(), 2000);
}
