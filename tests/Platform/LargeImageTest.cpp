// Copies of shots in large-buffer memory: the same pixels and metadata as Qt's own conversion,
// whatever the source format, on both sides of the size where the memory changes.
#include "Platform/LargeImage.h"

#include "Platform/ImageMemory.h"

#include <QColorSpace>
#include <gtest/gtest.h>

namespace {

QImage patterned(QSize size, QImage::Format format, quint32 highByte)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = (highByte << 24) | quint32((x * 7 + y * 3) & 0xff) << 16 | quint32((x ^ y) & 0xff) << 8
                | quint32((y * 5) & 0xff);
    }
    return image.reinterpretAsFormat(format) ? image : QImage();
}

} // namespace

TEST(LargeImage, PremultipliedCopyMatchesQtConversion)
{
    struct Row {
        const char* name;
        QSize size;
        QImage::Format format;
        quint32 highByte;
    };
    const Row rows[] = {
        { "small premultiplied", QSize(37, 11), QImage::Format_ARGB32_Premultiplied, 0xff },
        { "large premultiplied", QSize(1300, 900), QImage::Format_ARGB32_Premultiplied, 0xff },
        // Qt reads RGB32 as opaque whatever its unused byte holds.
        { "large RGB32 with a stray unused byte", QSize(1300, 900), QImage::Format_RGB32, 0x12 },
        { "opaque straight ARGB32", QSize(1300, 900), QImage::Format_ARGB32, 0xff },
        { "translucent straight ARGB32", QSize(300, 20), QImage::Format_ARGB32, 0x80 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage source = patterned(row.size, row.format, row.highByte);
        ASSERT_FALSE(source.isNull());
        source.setColorSpace(QColorSpace::DisplayP3);
        source.setDevicePixelRatio(2);
        source.setOffset(QPoint(4, 9));
        const QImage copy = LargeImage::premultipliedCopy(source);
        ASSERT_EQ(copy.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(copy, source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(copy.colorSpace(), source.colorSpace());
        EXPECT_EQ(copy.devicePixelRatio(), 2);
        EXPECT_EQ(copy.offset(), QPoint(4, 9));
        // A deep copy: writing to it leaves the source as it was.
        QImage written = copy;
        written.setPixel(0, 0, qRgb(1, 2, 3));
        EXPECT_NE(source.pixel(0, 0), qRgb(1, 2, 3));
    }
}

TEST(LargeImage, AllocatesWritableImagesOfEverySize)
{
    for (const QSize size : { QSize(3, 2), QSize(3840, 2160) }) {
        SCOPED_TRACE(size.width());
        QImage image = LargeImage::allocate(size, QImage::Format_RGBA8888_Premultiplied);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.bytesPerLine(), size.width() * 4);
        image.fill(Qt::red);
        const QImage shared = image;
        EXPECT_EQ(shared.pixel(size.width() - 1, size.height() - 1), qRgb(255, 0, 0));
    }
    EXPECT_TRUE(LargeImage::allocate(QSize(0, 5), QImage::Format_ARGB32).isNull());
}

// Large bitmaps share the grabs' kept memory: a freed one waits there for the next and the trim
// gives it back with the rest.
TEST(LargeImage, FreedBitmapsWaitInTheKeptImageMemory)
{
    ImageMemory::release();
    ImageMemory::release();
    const size_t before = ImageMemory::keptBytes();
    const QSize screen(3840, 2160);
    const size_t screenBytes = size_t(screen.width()) * screen.height() * 4;
    {
        QImage bitmap = LargeImage::allocate(screen, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::blue);
    }
    EXPECT_GE(ImageMemory::keptBytes(), before + screenBytes);
    {
        // The next bitmap of that size (in another format of the same depth) takes it back.
        const QImage next = LargeImage::allocate(screen, QImage::Format_RGBA8888_Premultiplied);
        EXPECT_LT(ImageMemory::keptBytes(), before + screenBytes);
    }
    {
        QImage second = LargeImage::allocate(QSize(3000, 2000), QImage::Format_ARGB32_Premultiplied);
        QImage third = LargeImage::allocate(screen, QImage::Format_ARGB32_Premultiplied);
    }
    LargeImage::releaseSpare();
    EXPECT_LT(ImageMemory::keptBytes(), 2 * screenBytes);
}
