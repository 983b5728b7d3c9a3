#include "KivOCR/PictureCells.h"

#include <QFont>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage grey(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// A 96 × 96 tile of text on a flat ground, in the given size and colours.
QImage textTile(int pixelSize, QColor ground, QColor ink, bool bold = false)
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(ink);
    for (int y = pixelSize; y < 96 + pixelSize; y += pixelSize + pixelSize / 3)
        painter.drawText(QPointF(-3, y), QStringLiteral("Hóa đơn Total quý WMB 48213"));
    return image;
}

// Grainy colour waves, as a photo or a wallpaper shows.
QImage photoTile(const QSize& size, double smoothness, int grainLevels = 50)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int grain = grainLevels > 0
                ? static_cast<int>(random.bounded(static_cast<quint32>(grainLevels))) - grainLevels / 2
                : 0;
            const int level
                = std::clamp(static_cast<int>(128 + 90 * std::sin((x + 2 * y) / smoothness)) + grain, 0, 255);
            image.setPixel(x, y, qRgb(level, level * 4 / 5 + 20, 255 - level / 2));
        }
    }
    return image;
}

// Text of every kind that screens show stays text; photos are pictures. A dense bold heading or a
// dark theme must never be taken for a picture, or the index would lose its words.
TEST(PictureCellsTest, TextIsNeverAPictureAndPhotosAre)
{
    struct Row {
        const char* name;
        QImage image;
        bool picture;
    };
    const QImage blank = [] {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(QColor(0xF4, 0xF5, 0xF7));
        return image;
    }();
    const Row rows[] = {
        { "a blank ground", blank, false },
        { "small dark text on white", textTile(12, Qt::white, QColor(0x1C, 0x22, 0x38)), false },
        { "body text", textTile(15, QColor(0xF4, 0xF5, 0xF7), QColor(0x33, 0x3A, 0x48)), false },
        { "a bold heading", textTile(30, Qt::white, Qt::black, true), false },
        { "light text in a dark theme", textTile(14, QColor(0x1E, 0x1E, 0x1E), QColor(0xD4, 0xD4, 0xD4)),
            false },
        { "coloured text on a tinted ground",
            textTile(16, QColor(0xE8, 0xF0, 0xFE), QColor(0xC6, 0x28, 0x28)), false },
        { "a grainy photo", photoTile(QSize(96, 96), 9), true },
        { "a smoother photo", photoTile(QSize(96, 96), 25), true },
        { "a smooth photo without grain", photoTile(QSize(96, 96), 30, 0), true },
        { "text on a soft gradient",
            [] {
                QImage image = textTile(15, Qt::white, Qt::black);
                QImage ground(96, 96, QImage::Format_RGB32);
                QPainter painter(&ground);
                QLinearGradient soft(0, 0, 0, 960);
                soft.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
                soft.setColorAt(1, QColor(0xB0, 0xB0, 0xB0));
                painter.fillRect(ground.rect(), soft);
                painter.setCompositionMode(QPainter::CompositionMode_Multiply);
                painter.drawImage(0, 0, image);
                return ground;
            }(),
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage g = grey(row.image);
        for (int y = 0; y < 96; y += PictureCells::cellSize) {
            for (int x = 0; x < 96; x += PictureCells::cellSize)
                EXPECT_EQ(
                    PictureCells::isPicture(g, QRect(x, y, PictureCells::cellSize, PictureCells::cellSize)),
                    row.picture)
                    << "cell " << x << "," << y;
        }
    }
}

// Only pictures are painted over, in the page's ground: the text beside them is left as it was,
// and a lone cell that looks like a picture inside text (an icon, a dense word) stays.
TEST(PictureCellsTest, PicturesArePaintedInTheGroundAndTextIsLeftAlone)
{
    QImage page(640, 320, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(0, 0, textTile(15, Qt::white, Qt::black));
        painter.drawImage(96, 0, textTile(15, Qt::white, Qt::black));
        painter.drawImage(320, 0, photoTile(QSize(320, 320), 9));
        // One cell of grain amid the text.
        painter.drawImage(64, 192, photoTile(QSize(32, 32), 9));
    }
    const QImage before = grey(page);
    double painted = 0;
    const QImage after = PictureCells::withoutPictures(before, &painted);
    EXPECT_NEAR(painted, 0.5, 0.02);
    EXPECT_EQ(after.copy(0, 0, 320, 320), before.copy(0, 0, 320, 320)) << "the text half is untouched";
    const QImage photoHalf = after.copy(320, 0, 320, 320);
    for (int y = 0; y < photoHalf.height(); y += 7) {
        for (int x = 0; x < photoHalf.width(); x += 7)
            ASSERT_EQ(photoHalf.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    }

    double none = 1;
    const QImage text = grey(textTile(15, Qt::white, Qt::black));
    EXPECT_EQ(PictureCells::withoutPictures(text, &none), text);
    EXPECT_EQ(none, 0);
}

} // namespace
