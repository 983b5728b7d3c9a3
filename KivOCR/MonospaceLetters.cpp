#include "KivOCR/MonospaceLetters.h"

#include "KivOCR/TextLayout/TextLayout.h"

namespace MonospaceLetters {

bool isMonospaced(const TextObservation& observation)
{
    const QList<TextObservation::Glyph>& glyphs = observation.candidate.glyphs;
    QList<double> steps;
    for (qsizetype i = 1; i < glyphs.size(); ++i) {
        // Neighbours inside one word, one character each.
        if (glyphs.at(i).start != glyphs.at(i - 1).end || glyphs.at(i).end - glyphs.at(i).start != 1)
            continue;
        steps.append(glyphs.at(i).box.center().x() - glyphs.at(i - 1).box.center().x());
    }
    if (steps.size() < 8)
        return false;
    const double pitch = TextLayout::median(steps);
    if (pitch <= 0)
        return false;
    const auto even = std::count_if(
        steps.begin(), steps.end(), [&](double step) { return std::abs(step - pitch) <= 0.15 * pitch; });
    // In a proportional font "i", "l", "m" and "w" part the steps widely.
    return even >= 0.85 * steps.size();
}

void apply(QList<TextObservation>& observations)
{
    for (TextObservation& line : observations) {
        if (line.candidate.text != line.text || !line.text.contains(u'L') || !isMonospaced(line))
            continue;
        QString& text = line.text;
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            if (text.at(i) != u'L' || !text.at(i + 1).isLower())
                continue;
            const bool inWord = text.at(i - 1).isLower();
            // A word opening mid-sentence: the word before ends in a small letter.
            const bool midSentence = i >= 2 && text.at(i - 1) == u' ' && text.at(i - 2).isLower();
            if (inWord || midSentence)
                text[i] = u'l';
        }
        // "taiL" at a word's end too.
        for (qsizetype i = 1; i < text.size(); ++i) {
            const bool ends = i + 1 == text.size() || !text.at(i + 1).isLetter();
            if (text.at(i) == u'L' && ends && text.at(i - 1).isLower())
                text[i] = u'l';
        }
        line.candidate.text = text;
    }
}

} // namespace MonospaceLetters
