#include "KivOCR/WordGaps.h"

#include "KivOCR/TextLayout/TextLayout.h"

#include <algorithm>

namespace WordGaps {

namespace WordGapsLocal {

// A gap counts as a space when it is this much of the line's typical space at least…
constexpr double spaceShare = 0.6;
// …and this many times its typical gap between letters (a terminal font sets its narrow
// letters wide apart, and a proportional one kerns its pairs).
constexpr double letterMultiple = 2.0;
// Without a gap between words to measure, a space is taken as this share of the line's typical
// glyph height (the line's own box may span two rows); and where the engine's glyph boxes
// overlap, the gap between letters as at least this share.
constexpr double spaceOfHeight = 0.5;
constexpr double letterOfHeight = 0.1;

bool isLetterOrDigit(const TesseractReader::Glyph& glyph)
{
    return !glyph.text.isEmpty() && std::all_of(glyph.text.begin(), glyph.text.end(), [](QChar c) {
        return c.isLetterOrNumber() || c.isMark();
    });
}

// Digits stand at one width whatever their ink: a "1" leaves gaps as wide as a space beside it.
bool isDigit(const TesseractReader::Glyph& glyph)
{
    return std::all_of(glyph.text.begin(), glyph.text.end(), [](QChar c) { return c.isDigit(); });
}

double gapBetween(const TesseractReader::Glyph& a, const TesseractReader::Glyph& b)
{
    return b.box.left() - (a.box.right() + 1);
}

// The word cut at every space its glyph boxes show.
QList<TesseractReader::Word> cut(const TesseractReader::Word& word, double space, double letter)
{
    QList<TesseractReader::Word> parts { { QRect(), word.confidence, {} } };
    for (qsizetype i = 0; i < word.glyphs.size(); ++i) {
        const TesseractReader::Glyph& glyph = word.glyphs.at(i);
        if (i > 0) {
            const TesseractReader::Glyph& before = word.glyphs.at(i - 1);
            // Punctuation stands apart in its own way ("2. 4", "d ."), and so do digits: only a gap
            // between two letters, or a letter and a digit, is read as a space.
            const double gap = gapBetween(before, glyph);
            if (isLetterOrDigit(before) && isLetterOrDigit(glyph) && !(isDigit(before) && isDigit(glyph))
                && gap >= spaceShare * space && gap >= letterMultiple * letter)
                parts.append({ QRect(), word.confidence, {} });
        }
        parts.last().glyphs.append(glyph);
        parts.last().box = parts.last().box.isNull() ? glyph.box : parts.last().box.united(glyph.box);
    }
    if (parts.size() == 1)
        return { word };
    // The parts keep the word's own height: its box, not the glyphs', is what the layout measures.
    for (TesseractReader::Word& part : parts)
        part.box = QRect(part.box.left(), word.box.top(), part.box.width(), word.box.height());
    return parts;
}

} // namespace WordGapsLocal

using namespace WordGapsLocal;

Spacing spacing(const TesseractReader::Line& line)
{
    QList<double> words;
    QList<double> letters;
    QList<double> heights;
    const double height = line.box.height();
    for (qsizetype w = 0; w < line.words.size(); ++w) {
        const TesseractReader::Word& word = line.words.at(w);
        if (w > 0 && !word.glyphs.isEmpty() && !line.words.at(w - 1).glyphs.isEmpty()) {
            const double gap = gapBetween(line.words.at(w - 1).glyphs.last(), word.glyphs.first());
            // Wider gaps part columns, not words.
            if (gap > 0 && gap < height)
                words.append(gap);
        }
        for (qsizetype g = 1; g < word.glyphs.size(); ++g)
            letters.append(std::max(0.0, gapBetween(word.glyphs.at(g - 1), word.glyphs.at(g))));
        for (const TesseractReader::Glyph& glyph : word.glyphs)
            if (isLetterOrDigit(glyph))
                heights.append(glyph.box.height());
    }
    Spacing made;
    if (!words.isEmpty())
        made.word = TextLayout::median(words);
    made.letter = TextLayout::median(letters);
    made.glyphHeight = heights.isEmpty() ? height : TextLayout::median(heights);
    return made;
}

void splitGlued(QList<TesseractReader::Line>& lines)
{
    for (TesseractReader::Line& line : lines) {
        const Spacing measured = spacing(line);
        const double space = measured.word.value_or(spaceOfHeight * measured.glyphHeight);
        const double letter = std::max(measured.letter, letterOfHeight * measured.glyphHeight);
        QList<TesseractReader::Word> words;
        for (const TesseractReader::Word& word : line.words)
            words += cut(word, space, letter);
        line.words = std::move(words);
    }
}

} // namespace WordGaps
