#include "KivOCR/MarkCheck.h"

#include "KivOCR/TextLayout/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace MarkCheck {

namespace MarkCheckLocal {

// Ink beyond the line's reference heights by this share of its x-height is a mark.
constexpr double markReach = 0.3;
// Fewer plain letters than this give no reference heights to measure against.
constexpr int fewestReferences = 4;
// The other enlargements a suspect line is read at, as factors of the first.
constexpr double otherScales[] = { 1.25, 0.8 };
constexpr double largestScale = 4.0;
// A reading that explains more ink may still be read less surely by this much (of 100) on average.
constexpr double confidenceSlack = 5;

enum class Shape { none, small, tall, descending };

// How a plain letter or digit stands on the line: small letters between baseline and x-height,
// tall ones (capitals, digits, ascenders) up to the capitals' height, descending ones below the
// baseline. Letters whose own dots or tails vary ("i", "j", "Q") are left out.
Shape shapeOf(const QString& text)
{
    if (text.size() != 1)
        return Shape::none;
    const char16_t c = text.at(0).unicode();
    if (QStringView(u"acemnorsuvwxz").contains(QChar(c)))
        return Shape::small;
    if (QStringView(u"gpqy").contains(QChar(c)))
        return Shape::descending;
    if (QStringView(u"bdfhklt").contains(QChar(c)) || (c >= u'0' && c <= u'9')
        || (c >= u'A' && c <= u'Z' && c != u'Q' && c != u'J'))
        return Shape::tall;
    return Shape::none;
}

struct References {
    double baseline = 0;
    double xLine = 0;
    double capLine = 0;
    double xHeight = 0;
};

std::optional<References> referencesOf(const TesseractReader::Line& line)
{
    QList<double> bottoms;
    QList<double> smallTops;
    QList<double> tallTops;
    for (const TesseractReader::Word& word : line.words) {
        for (const TesseractReader::Glyph& glyph : word.glyphs) {
            const Shape shape = shapeOf(glyph.text);
            if (shape == Shape::none || shape == Shape::descending)
                continue;
            bottoms.append(glyph.box.bottom());
            (shape == Shape::small ? smallTops : tallTops).append(glyph.box.top());
        }
    }
    if (bottoms.size() < fewestReferences || tallTops.isEmpty())
        return std::nullopt;
    References made;
    made.baseline = TextLayout::median(bottoms);
    made.capLine = TextLayout::median(tallTops);
    made.xHeight = smallTops.isEmpty() ? 0.7 * (made.baseline - made.capLine)
                                       : made.baseline - TextLayout::median(smallTops);
    made.xLine = made.baseline - made.xHeight;
    if (made.xHeight <= 0)
        return std::nullopt;
    return made;
}

struct Score {
    int unexplained = 0;
    int letters = 0;
    double confidence = 0;
};

Score scoreOf(const QList<TesseractReader::Line>& lines)
{
    Score score;
    int words = 0;
    for (const TesseractReader::Line& line : lines) {
        score.unexplained += unexplained(line);
        for (const TesseractReader::Word& word : line.words) {
            for (const TesseractReader::Glyph& glyph : word.glyphs)
                score.letters += std::any_of(glyph.text.begin(), glyph.text.end(),
                                     [](QChar c) { return c.isLetterOrNumber(); })
                    ? 1
                    : 0;
            score.confidence += word.confidence;
            ++words;
        }
    }
    score.confidence /= std::max(words, 1);
    return score;
}

QRect mapped(const QRect& box, double from, const QPoint& origin, double to)
{
    const auto at = [&](double value, int offset) { return (value / from + offset) * to; };
    return QRectF(QPointF(at(box.left(), origin.x()), at(box.top(), origin.y())),
        QPointF(at(box.right() + 1, origin.x()), at(box.bottom() + 1, origin.y())))
        .toAlignedRect();
}

} // namespace MarkCheckLocal

using namespace MarkCheckLocal;

int unexplained(const TesseractReader::Line& line)
{
    const std::optional<References> lines = referencesOf(line);
    if (!lines)
        return 0;
    const double reach = markReach * lines->xHeight;
    int count = 0;
    for (const TesseractReader::Word& word : line.words) {
        for (qsizetype g = 0; g < word.glyphs.size(); ++g) {
            const TesseractReader::Glyph& glyph = word.glyphs.at(g);
            const Shape shape = shapeOf(glyph.text);
            // A mark the engine gave a glyph of its own was read.
            const bool markFollows = g + 1 < word.glyphs.size() && !word.glyphs.at(g + 1).text.isEmpty()
                && word.glyphs.at(g + 1).text.front().isMark();
            if (shape == Shape::none || markFollows)
                continue;
            const double top = shape == Shape::tall ? lines->capLine : lines->xLine;
            const bool above = glyph.box.top() < top - reach;
            const bool below = shape != Shape::descending && glyph.box.bottom() > lines->baseline + reach;
            // A box that overshoots both ways is the engine's box of a word it could not cut
            // (letters beside underscores), not a mark.
            count += above != below ? 1 : 0;
        }
    }
    return count;
}

bool reread(QList<TesseractReader::Line>& lines, double scale, const QSize& stripSize, const AreaReader& read)
{
    QList<TesseractReader::Line> out;
    for (const TesseractReader::Line& line : lines) {
        const Score first = scoreOf({ line });
        if (first.unexplained == 0 || line.box.isEmpty()) {
            out.append(line);
            continue;
        }
        // The line's box before enlarging, with room for its marks and its first and last letters.
        const QRectF box(line.box.left() / scale, line.box.top() / scale, line.box.width() / scale,
            line.box.height() / scale);
        const double margin = 0.4 * box.height();
        const QRect area = box.adjusted(-margin, -margin, margin, margin)
                               .toAlignedRect()
                               .intersected(QRect(QPoint(0, 0), stripSize));
        std::optional<QList<TesseractReader::Line>> best;
        Score bestScore = first;
        for (const double factor : otherScales) {
            const double other = std::clamp(std::round(scale * factor * 4.0) / 4.0, 1.0, largestScale);
            if (other == scale)
                continue;
            std::optional<QList<TesseractReader::Line>> again = read(area, other);
            if (!again)
                return false;
            for (TesseractReader::Line& found : *again) {
                found.box = mapped(found.box, other, area.topLeft(), scale);
                for (TesseractReader::Word& word : found.words) {
                    word.box = mapped(word.box, other, area.topLeft(), scale);
                    for (TesseractReader::Glyph& glyph : word.glyphs)
                        glyph.box = mapped(glyph.box, other, area.topLeft(), scale);
                }
            }
            const Score score = scoreOf(*again);
            // Better only when it explains more of the ink and keeps (nearly) every letter.
            // and is read as surely as the first reading.
            if (score.unexplained < bestScore.unexplained && 10 * score.letters >= 9 * first.letters
                && score.confidence >= first.confidence - confidenceSlack) {
                best = std::move(again);
                bestScore = score;
            }
            if (bestScore.unexplained == 0)
                break;
        }
        if (best)
            out += *best;
        else
            out.append(line);
    }
    lines = std::move(out);
    return true;
}

} // namespace MarkCheck
