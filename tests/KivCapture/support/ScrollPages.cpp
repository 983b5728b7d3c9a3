/*
 * Draws synthetic pages for scrolling tests and cuts, joins and compares images of them. Text is
 * random ink from a seeded generator, so a page is the same for the same arguments while its lines
 * differ from each other. A test can cut overlapping views with frame(), build the expected result
 * with rows() and stack(), and check it with firstDifference(). The drawing helpers write pixels
 * directly and need 32-bit images.
 */
#include "ScrollPages.h"

#include <QPainter>

#include <cstring>
#include <random>

namespace ScrollPages {

namespace {

// One 6 × 10 pseudo-glyph with a stroke texture, drawn at (x, y).
void drawGlyph(QImage& image, int x, int y, std::mt19937& random, QRgb ink)
{
    // Two of the three values draw ink, so about two thirds of a glyph's pixels are dark.
    std::uniform_int_distribution<int> bit(0, 2);
    for (int gy = 0; gy < 10; ++gy) {
        if (y + gy >= image.height())
            break;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + gy));
        for (int gx = 0; gx < 6 && x + gx < image.width(); ++gx) {
            if (bit(random) != 0)
                line[x + gx] = ink;
        }
    }
}

// Words of 1–9 glyphs separated by spaces, across the row from the left margin.
void drawLine(QImage& image, int y, std::mt19937& random, QRgb ink, int margin)
{
    std::uniform_int_distribution<int> wordLength(1, 9);
    int x = margin;
    // A glyph is 6 pixels wide and takes 7, and must end before the right margin. At width 100 and
    // margin 12 the starts run 12, 19, … 75; 82 fails because 89 is not below 88.
    while (x + 7 < image.width() - margin) {
        const int glyphs = wordLength(random);
        for (int g = 0; g < glyphs && x + 7 < image.width() - margin; ++g, x += 7)
            drawGlyph(image, x, y, random, ink);
        x += 7;
    }
}

} // namespace

QImage textPage(QSize size, quint32 seed, int pitch)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> shade(0, 90);
    // The last line may be cut off by the page's bottom edge. `pitch` must be positive, or the
    // loop would not end.
    for (int y = 6; y < size.height(); y += pitch) {
        const int s = shade(random);
        drawLine(page, y, random, qRgb(s, s, s + 20), 12);
    }
    return page;
}

QImage bar(QSize size, QRgb background, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    std::mt19937 random(seed);
    // Unlike a page, a bar holds whole lines only: a height of 40 gets lines at 3 and 17, since
    // one at 31 would end at 41.
    for (int y = 3; y + 10 <= size.height(); y += 14)
        drawLine(image, y, random, qRgb(250, 250, 250), 8);
    return image;
}

QImage repeatedPage(QSize size, quint32 seed)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    // One item drawn once, then copied down the page with its number changed.
    QImage item(size.width(), 40, QImage::Format_RGB32);
    item.fill(qRgb(255, 255, 255));
    std::mt19937 random(seed);
    // The margin of 60 keeps the text clear of the item's number, which ends before column 28. All
    // items share this text, so the number is what tells them apart.
    drawLine(item, 4, random, qRgb(30, 30, 60), 60);
    for (int y = 30; y < 40; ++y) {
        auto* line = reinterpret_cast<QRgb*>(item.scanLine(y));
        for (int x = 0; x < item.width(); ++x)
            line[x] = qRgb(210, 210, 210);
    }
    for (int top = 0, n = 0; top < size.height(); top += 40, ++n) {
        // Whole rows can be copied because item and page have the same width and format, hence the
        // same row length in bytes.
        for (int y = 0; y < 40 && top + y < size.height(); ++y)
            std::memcpy(
                page.scanLine(top + y), item.constScanLine(y), static_cast<size_t>(item.bytesPerLine()));
        // The item's number: three glyphs chosen by n, in the left margin.
        std::mt19937 digits(static_cast<quint32>(n) * 7919u + 11u);
        // The generator depends on n alone, so an item has the same number whatever `seed` is. The
        // glyphs start at columns 8, 15 and 22.
        for (int d = 0; d < 3; ++d)
            drawGlyph(page, 8 + 7 * d, top + 4, digits, qRgb(150, 20, 20));
    }
    return page;
}

QImage frame(const QImage& page, int offset, int height, const QImage& header, const QImage& footer)
{
    // The bars cover page rows and do not push them down: with height 300 and a footer of 20, rows
    // 280 to 299 of the view are hidden, and a later offset brings them into sight.
    QImage image = page.copy(0, offset, page.width(), height);
    QPainter painter(&image);
    if (!header.isNull())
        painter.drawImage(0, 0, header);
    if (!footer.isNull())
        painter.drawImage(0, height - footer.height(), footer);
    return image;
}

QImage stack(const QList<QImage>& parts)
{
    int height = 0;
    for (const QImage& part : parts)
        height += part.height();
    // The first part sets the width, so the parts should be equally wide: a wider one is cut off,
    // and a narrower one leaves columns unpainted.
    QImage image(parts.value(0).width(), height, QImage::Format_RGB32);
    QPainter painter(&image);
    int y = 0;
    for (const QImage& part : parts) {
        painter.drawImage(0, y, part);
        y += part.height();
    }
    return image;
}

QImage rows(const QImage& image, int first, int count)
{
    return image.copy(0, first, image.width(), count);
}

std::string firstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size()) {
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height())
            + ", expected " + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // The top byte is masked out, so images that differ only in alpha count as equal. Rows
            // are searched from the top, and an empty text means no difference.
            if ((actual.pixel(x, y) & 0xFFFFFFu) != (expected.pixel(x, y) & 0xFFFFFFu))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

} // namespace ScrollPages
