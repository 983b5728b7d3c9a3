#include "KivOCR/BulletMarks.h"

#include <algorithm>

namespace BulletMarks {

namespace BulletMarksLocal {

constexpr int inkLevel = 140;

// The box of the dark pixels inside `area`, and how many there are.
struct Ink {
    QRect box;
    int count = 0;
};

Ink inkIn(const QImage& grey, const QRect& area)
{
    Ink ink;
    const QRect inside = area.intersected(grey.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (row[x] >= inkLevel)
                continue;
            ++ink.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (ink.count > 0)
        ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

// The signs a bullet is read as when it is read at all.
bool readAsBullet(const QString& word)
{
    static const QString signs = QStringLiteral("*+•·oOsSe«°®©");
    return word.size() == 1 && signs.contains(word.at(0));
}

} // namespace BulletMarksLocal

using namespace BulletMarksLocal;

bool isBullet(const QImage& grey, const QRectF& area, const QRectF& lineBox)
{
    const Ink ink = inkIn(grey, area.toAlignedRect());
    if (ink.count == 0)
        return false;
    const double w = ink.box.width();
    const double h = ink.box.height();
    const double line = lineBox.height();
    // Round, filled solid (an asterisk or a plus fills far less of its box, a letter too), a
    // third of the line's height or so, and around the middle of it.
    const double centre = (ink.box.center().y() - lineBox.top()) / std::max(line, 1.0);
    return w >= 2 && h >= 2 && w / h > 0.7 && w / h < 1.4 && h < 0.6 * line && h > 0.15 * line
        && ink.count >= 0.6 * w * h && centre > 0.3 && centre < 0.8;
}

void apply(QList<TextObservation>& observations, const QImage& grey)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return;
    for (TextObservation& line : observations) {
        if (line.text.isEmpty() || line.candidate.text != line.text || line.candidate.glyphs.isEmpty())
            continue;
        const QRectF lineBox = line.rect;
        const qsizetype firstSpace = line.text.indexOf(u' ');
        const QString firstWord = firstSpace < 0 ? line.text : line.text.left(firstSpace);
        if (firstSpace > 0 && readAsBullet(firstWord)) {
            const TextObservation::Glyph& glyph = line.candidate.glyphs.first();
            if (glyph.end == 1 && isBullet(grey, glyph.box.adjusted(-1, 0, 1, 0), lineBox)) {
                line.text[0] = QChar(0x2022);
                line.candidate.text = line.text;
            }
            continue;
        }
        // A bullet left out: its dot stands just left of the line's first word.
        const double h = lineBox.height();
        const QRectF left(lineBox.left() - 2.0 * h, lineBox.top(), 2.0 * h - 1, h);
        const Ink ink = inkIn(grey, left.toAlignedRect());
        if (ink.count == 0 || !isBullet(grey, QRectF(ink.box), lineBox))
            continue;
        line.text.prepend(QStringLiteral("\u2022 "));
        line.candidate.text = line.text;
        for (TextObservation::Glyph& glyph : line.candidate.glyphs) {
            glyph.start += 2;
            glyph.end += 2;
        }
        line.candidate.glyphs.prepend({ 0, 1, QRectF(ink.box) });
        line.rect = line.rect.united(QRectF(ink.box));
    }
}

} // namespace BulletMarks
