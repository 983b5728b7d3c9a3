/*
 * Lays out text with a real font and checks that the line count, the measured size and the painted
 * pixels agree. One test takes the height of a single line as its unit and expects every block to
 * be a whole number of them. The other paints blocks on a transparent image, finds the box of the
 * ink and compares it with the measured size.
 */
#include "KivEditor/TextBlock.h"

#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QFont semibold(double size)
{
    QFont font = Theme::nsUIFont(size, Theme::Weight::semibold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The box of every painted pixel, or an empty rectangle.
QRect inkBounds(const QImage& image)
{
    // A default QRect is null, and uniting with it gives the other rectangle, so the first painted
    // pixel sets the bounds instead of stretching them from (0, 0).
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST(TextBlock, LinesAndBreaks)
{
    const QFont font = semibold(26);
    // At width 1000 this text stays on one line, so its height is the unit for the rows: "a\n\nb"
    // must measure three times as much.
    const double line = TextBlock(QStringLiteral("Aa"), font, 1000).size().height();
    EXPECT_GT(line, 26);
    struct Row {
        const char* name;
        const char* text;
        double width;
        int lines; // exactly, or at least when the width decides
        bool exact;
    };
    const Row rows[] = {
        { "one line", "Hello", 1000, 1, true },
        { "an empty text still has a line", "", 1000, 1, true },
        { "a trailing line break adds an empty line", "Hello\n", 1000, 2, true },
        { "blank lines count", "a\n\nb", 1000, 3, true },
        { "words wrap at the width", "one two three four five six", 120, 3, false },
        { "a word longer than the width breaks anywhere", "abcdefghijklmnopqrstuvwxyz", 80, 5, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TextBlock block(QString::fromUtf8(row.text), font, row.width);
        // Where words wrap depends on the widths of the font's glyphs, so those rows only give a
        // lower bound.
        if (!row.exact)
            EXPECT_GE(block.lineCount(), row.lines);
        else
            EXPECT_EQ(block.lineCount(), row.lines);
        EXPECT_NEAR(block.size().height(), block.lineCount() * line, 0.01);
        EXPECT_LE(block.size().width(), row.width);
    }
}

TEST(TextBlock, DrawnInkStaysInsideTheMeasuredSize)
{
    const char* texts[] = {
        "Hello, world",
        "Xin chào thế giới — Tiếng Việt ỗ ặ ữ Ộ",
        "gjpqy ÁÉÍÓÚ\nsecond line",
        "A long sentence that wraps over several lines of the box",
    };
    for (double size : { 14.0, 26.0, 52.0 }) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
            const TextBlock block(QString::fromUtf8(text), semibold(size), 12 * size);
            // The image is larger than the block so that stray ink can be seen. At size 26 it is
            // 416 × 260, and the block starts at 26 and may be 312 wide, which leaves 78 pixels to
            // its right.
            QImage image(int(16 * size), int(10 * size), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            block.draw(painter, QPointF(size, size), Qt::black);
            painter.end();
            const QRect ink = inkBounds(image);
            ASSERT_FALSE(ink.isEmpty());
            // One pixel of antialiasing on each side.
            const QRectF box(QPointF(size, size), block.size());
            EXPECT_GE(ink.left(), box.left() - 1);
            EXPECT_GE(ink.top(), box.top() - 1);
            // QRect::right() is the last pixel itself, so its outer edge is one further: ink
            // ending in pixel 25 reaches 26.
            EXPECT_LE(ink.right() + 1, box.right() + 1);
            EXPECT_LE(ink.bottom() + 1, box.bottom() + 1);
        }
    }
}

} // namespace
