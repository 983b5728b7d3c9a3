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
constexpr int fewestSmall = 3;
// The x-height of a Latin font as a share of its capitals' height.
constexpr double smallShare = 0.7;
// The other enlargements a suspect line is read at, as factors of the first.
constexpr double otherScales[] = { 1.25, 0.8 };
constexpr double largestScale = 4.0;
// A reading that explains more ink may still be read less surely by this much (of 100) on average.
constexpr double confidenceSlack = 5;
// A pixel this far from the paper's grey is ink.
constexpr int inkContrast = 96;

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
    // With few small letters their own tops, a suspect's among them, tell no x-height: the
    // capitals' height does.
    made.xHeight = smallTops.size() < fewestSmall ? smallShare * (made.baseline - made.capLine)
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

Score scoreOf(const QList<TesseractReader::Line>& lines, const QImage& image)
{
    Score score;
    int words = 0;
    for (const TesseractReader::Line& line : lines) {
        score.unexplained += unexplained(line, image);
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

// Whether the glyph's columns hold ink beyond `limit` (above it, or below it) that a blank row parts
// from the rest of the glyph: a mark. Ink that runs on from the body is a neighbour's ascender or
// descender the engine's box took in. Without an image the boxes are taken at their word.
bool detachedMark(const QImage& image, const QRect& box, double limit, bool above)
{
    if (image.isNull())
        return true;
    // The edge columns often hold the neighbours' ink.
    const int inset = box.width() / 6;
    const QRect columns = QRect(box.left() + inset, box.top(), box.width() - 2 * inset, box.height())
                              .intersected(image.rect());
    if (columns.width() <= 0 || columns.height() <= 0)
        return false;
    // Paper covers most of the glyph's surroundings, dark or light.
    const QRect around = box.adjusted(-box.width(), -box.height() / 2, box.width(), box.height() / 2)
                             .intersected(image.rect());
    std::vector<uchar> values;
    values.reserve(static_cast<size_t>(around.width()) * around.height());
    for (int y = around.top(); y <= around.bottom(); ++y) {
        const uchar* row = image.constScanLine(y);
        values.insert(values.end(), row + around.left(), row + around.right() + 1);
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    const int paper = values[values.size() / 2];
    const auto inked = [&](int y) {
        const uchar* row = image.constScanLine(y);
        for (int x = columns.left(); x <= columns.right(); ++x)
            if (std::abs(row[x] - paper) > inkContrast)
                return true;
        return false;
    };
    const int step = above ? 1 : -1;
    int phase = 0;
    for (int y = above ? columns.top() : columns.bottom(); columns.top() <= y && y <= columns.bottom();
         y += step) {
        const bool ink = inked(y);
        if (phase == 0) {
            if (ink)
                phase = 1;
            else if (above ? y >= limit : y <= limit)
                return false;
        } else if (phase == 1 && !ink) {
            phase = 2;
        } else if (phase == 2 && ink) {
            return true;
        }
    }
    return false;
}

// The marks a word was read with: letters decomposing into a base and marks, and "đ".
int marksOf(const TesseractReader::Word& word)
{
    int count = 0;
    for (const TesseractReader::Glyph& glyph : word.glyphs)
        for (const QChar c : glyph.text)
            count += c.decompositionTag() == QChar::Canonical || c == QChar(0x0111) || c == QChar(0x0110)
                    || c.isMark()
                ? 1
                : 0;
    return count;
}

// The other reading with the first one's words back where they were read with more marks: marks
// read are ink seen, and another enlargement that reads the word without them ("Chỉnh" as
// "Chinh") lost them.
void keepMarksRead(QList<TesseractReader::Line>& other, const TesseractReader::Line& first)
{
    for (TesseractReader::Line& line : other) {
        for (TesseractReader::Word& word : line.words) {
            const TesseractReader::Word* same = nullptr;
            int matches = 0;
            for (const TesseractReader::Word& before : first.words) {
                const int centre = before.box.center().x();
                if (centre >= word.box.left() && centre <= word.box.right()
                    && word.box.center().x() >= before.box.left()
                    && word.box.center().x() <= before.box.right()) {
                    same = &before;
                    ++matches;
                }
            }
            if (matches == 1 && marksOf(*same) > marksOf(word))
                word = *same;
        }
    }
}

} // namespace MarkCheckLocal

using namespace MarkCheckLocal;

int unexplained(const TesseractReader::Line& line, const QImage& image)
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
            if (above == below)
                continue;
            const bool mark = above ? detachedMark(image, glyph.box, top - reach, true)
                                    : detachedMark(image, glyph.box, lines->baseline + reach, false);
            count += mark ? 1 : 0;
        }
    }
    return count;
}

bool reread(QList<TesseractReader::Line>& lines, const QImage& image, double scale, const AreaReader& read)
{
    const QImage grey = image.format() == QImage::Format_Grayscale8 || image.isNull()
        ? image
        : image.convertToFormat(QImage::Format_Grayscale8);
    const QSize stripSize(qRound(image.width() / scale), qRound(image.height() / scale));
    QList<TesseractReader::Line> out;
    for (const TesseractReader::Line& line : lines) {
        const Score first = scoreOf({ line }, grey);
        if (first.unexplained == 0 || line.box.isEmpty()) {
            out.append(line);
            continue;
        }
        // The line's box before enlarging, with room for its marks and its first and last letters.
        const QRectF box(line.box.left() / scale, line.box.top() / scale, line.box.width() / scale,
            line.box.height() / scale);
        const double margin = 0.4 * box.height();
        QRect area = box.adjusted(-margin, -margin, margin, margin).toAlignedRect();
        if (!grey.isNull())
            area = area.intersected(QRect(QPoint(0, 0), stripSize));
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
            const Score score = scoreOf(*again, grey);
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
        if (best) {
            keepMarksRead(*best, line);
            out += *best;
        } else
            out.append(line);
    }
    lines = std::move(out);
    return true;
}

} // namespace MarkCheck
