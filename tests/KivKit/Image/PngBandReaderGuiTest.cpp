#include "KivKit/Image/PngBandReader.h"

#include "KivKit/Image/ImageCodec.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A screen of text in several colours over a gradient, with a patch of photo-like noise: every
// grey level the conversion can make is met somewhere.
QImage screen(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, width, height);
    ground.setColorAt(0, QColor(255, 255, 255, format == QImage::Format_ARGB32 ? 40 : 255));
    ground.setColorAt(1, QColor(30, 90, 200, 255));
    painter.fillRect(image.rect(), ground);
    const QColor inks[] = { Qt::black, QColor(200, 20, 20), QColor(20, 140, 60), QColor(255, 200, 0, 128) };
    QFont font;
    font.setPixelSize(15);
    painter.setFont(font);
    for (int y = 18, i = 0; y < height; y += 22, ++i) {
        painter.setPen(inks[i % 4]);
        painter.drawText(
            10, y, QStringLiteral("Invoice %1 the quick brown fox, total 1.250.000 đồng").arg(i));
    }
    painter.end();
    QRandomGenerator random(7);
    for (int y = height / 3; y < std::min(height, height / 3 + 90); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = width / 2; x < std::min(width, width / 2 + 200); ++x)
            row[x] = random.generate() | (format == QImage::Format_ARGB32 ? 0x30000000u : 0xff000000u);
    }
    return image;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray qtPng(const QImage& image, const char* format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// The PNG with a chunk put in right after its header.
QByteArray withChunkAfterHeader(const QByteArray& png, const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    chunk += QByteArray(type, 4) + data;
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 4; i < chunk.size(); ++i) {
        crc ^= static_cast<uchar>(chunk.at(i));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray tail(4, '\0');
    qToBigEndian<quint32>(crc ^ 0xffffffffu, tail.data());
    constexpr qsizetype afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + chunk + tail + png.mid(afterHeader);
}

// What the text index does with an image: flatten it onto white, then grey levels.
QImage indexGrey(const QImage& image)
{
    return ImageCodec::flattened(image).convertToFormat(QImage::Format_Grayscale8);
}

QImage withSpace(QImage image, const QColorSpace& space)
{
    image.setColorSpace(space);
    return image;
}

// Read band by band, a file gives the very pixels the same conversion gives on the whole image
// Qt's reader decodes: the index's digest of a shot must not change with the way it was read.
TEST(PngBandReaderTest, BandsGiveThePixelsOfTheWholeImage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Row {
        const char* name;
        QByteArray png;
    };
    const QImage grab = withSpace(screen(3840, 2160, QImage::Format_RGB32), QColorSpace::SRgb);
    const Row rows[] = {
        { "a 4K screen grab with its sRGB profile", *ImageCodec::pngData(grab, 96) },
        // Rows that do not fill the last band, and an alpha channel to flatten onto white.
        { "a half-transparent window shot",
            *ImageCodec::pngData(
                withSpace(screen(1000, 701, QImage::Format_ARGB32), QColorSpace::SRgb), 96) },
        // Another profile changes the grey levels: lost on the way, it would show.
        { "a wide-gamut profile",
            *ImageCodec::pngData(
                withSpace(screen(640, 333, QImage::Format_RGB32), QColorSpace::DisplayP3), 96) },
        { "no colour chunk at all", *ImageCodec::pngData(screen(300, 129, QImage::Format_RGB32), 72) },
        { "Qt's own writer", qtPng(withSpace(screen(500, 300, QImage::Format_RGB32), QColorSpace::SRgb)) },
        { "a single row", *ImageCodec::pngData(screen(50, 1, QImage::Format_RGB32), 96) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(QStringLiteral("shot.png"));
        ASSERT_TRUE(writeFile(path, row.png));
        const std::optional<QImage> whole = ImageCodec::decodeFile(path);
        ASSERT_TRUE(whole.has_value());
        const QImage expected = indexGrey(*whole);
        const std::optional<QImage> banded = PngBandReader::readGrey(path, &indexGrey);
        ASSERT_TRUE(banded.has_value());
        EXPECT_EQ(banded->format(), QImage::Format_Grayscale8);
        EXPECT_EQ(banded->size(), expected.size());
        EXPECT_TRUE(*banded == expected);
    }
}

// Files the band reader does not read as Qt would are left to the usual decoder (none), as are
// files that are no readable PNG at all; none of them is read as a picture of something else.
TEST(PngBandReaderTest, OtherFilesAreLeftToTheUsualDecoder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QImage picture = screen(320, 200, QImage::Format_RGB32);
    const QByteArray good = *ImageCodec::pngData(picture, 96);
    QByteArray gamma(4, '\0');
    qToBigEndian<quint32>(100000, gamma.data()); // a gamma of 1.0
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        { "a palette", qtPng(picture.convertToFormat(QImage::Format_Indexed8)) },
        { "grey levels", qtPng(picture.convertToFormat(QImage::Format_Grayscale8)) },
        { "16 bits a channel", qtPng(picture.convertToFormat(QImage::Format_RGBA64)) },
        { "a gamma and no profile", withChunkAfterHeader(good, "gAMA", gamma) },
        { "a JPEG", qtPng(picture, "jpeg") },
        { "a PNG cut short in its pixels", good.left(good.size() / 2) },
        { "an empty file", QByteArray() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(QStringLiteral("other.png"));
        ASSERT_TRUE(writeFile(path, row.bytes));
        EXPECT_FALSE(PngBandReader::readGrey(path, &indexGrey).has_value());
    }
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(writeFile(path, good));
    {
        SCOPED_TRACE("a conversion that gives no grey band");
        EXPECT_FALSE(PngBandReader::readGrey(path, [](const QImage& band) { return band; }).has_value());
    }
    {
        SCOPED_TRACE("a folder and a missing file");
        EXPECT_FALSE(PngBandReader::readGrey(folder.path(), &indexGrey).has_value());
        EXPECT_FALSE(
            PngBandReader::readGrey(folder.filePath(QStringLiteral("gone.png")), &indexGrey).has_value());
    }
}

} // namespace
