#include "KivOCR/SmallCapitals.h"

#include "KivOCR/TextLayout/TextLayout.h"

namespace SmallCapitals {

namespace SmallCapitalsLocal {

// Capitals that differ from their small letters in size alone.
constexpr QStringView sizeOnly = u"COSVWXZ";
constexpr QStringView smallLetters = u"acemnorsuvwxz";
constexpr QStringView tallLetters = u"bdfhklt";
// Fewer references than this on a line tell no heights.
constexpr int fewestReferences = 2;

bool isSingle(const TextObservation& line, const TextObservation::Glyph& glyph)
{
    return glyph.end - glyph.start == 1 && glyph.start >= 0 && glyph.end <= line.text.size();
}

} // namespace SmallCapitalsLocal

using namespace SmallCapitalsLocal;

void apply(QList<TextObservation>& observations)
{
    for (TextObservation& line : observations) {
        if (line.candidate.text != line.text)
            continue;
        // The heights are measured over the whole row: a cell alone has too few letters.
        QList<double> smallTops;
        QList<double> tallTops;
        for (const TextObservation& other : std::as_const(observations)) {
            const double centre = other.rect.center().y();
            if (other.candidate.text != other.text || centre < line.rect.top() || centre > line.rect.bottom())
                continue;
            for (const TextObservation::Glyph& glyph : other.candidate.glyphs) {
                if (!isSingle(other, glyph))
                    continue;
                const QChar c = other.text.at(glyph.start);
                if (smallLetters.contains(c))
                    smallTops.append(glyph.box.top());
                else if (tallLetters.contains(c) || (c.isUpper() && !sizeOnly.contains(c)) || c.isDigit())
                    tallTops.append(glyph.box.top());
            }
        }
        if (smallTops.size() < fewestReferences || tallTops.size() < fewestReferences)
            continue;
        const QList<TextObservation::Glyph>& glyphs = line.candidate.glyphs;
        const double smallTop = TextLayout::median(smallTops);
        const double tallTop = TextLayout::median(tallTops);
        if (smallTop - tallTop <= 0)
            continue;
        bool changed = false;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const TextObservation::Glyph& glyph = glyphs.at(i);
            if (!isSingle(line, glyph) || !sizeOnly.contains(line.text.at(glyph.start)))
                continue;
            // Its top nearer the small letters' than the capitals'.
            if (glyph.box.top() - tallTop < 0.6 * (smallTop - tallTop))
                continue;
            // A small letter of its own word beside it: not a word in capitals.
            const auto smallBeside = [&](qsizetype j) {
                if (j < 0 || j >= glyphs.size() || !isSingle(line, glyphs.at(j)))
                    return false;
                const bool sameWord
                    = j < i ? glyphs.at(j).end == glyph.start : glyph.end == glyphs.at(j).start;
                return sameWord && line.text.at(glyphs.at(j).start).isLower();
            };
            if (!smallBeside(i - 1) && !smallBeside(i + 1))
                continue;
            line.text[glyph.start] = line.text.at(glyph.start).toLower();
            changed = true;
        }
        if (changed)
            line.candidate.text = line.text;
    }
}

} // namespace SmallCapitals
