#pragma once

#include "KivOCR/TesseractReader.h"

#include <QList>

#include <optional>

// The recogniser sometimes reads two words as one where their gap is a plain space ("Lịchsử",
// "2.4MB", "Trợgiúp"): its glyph boxes still show the space. A word is cut where the ink gap
// between two of its letters is as wide as the spaces between the words of its line and far
// wider than the gaps between its letters. Pure; callable from any thread.
namespace WordGaps {

// The lines with their glued words cut apart; boxes in the pixels they were read in.
void splitGlued(QList<TesseractReader::Line>& lines);
// The gaps of one line: its typical space between words (none when it has no gap to measure),
// its typical gap between the letters of a word, and the typical height of its letters.
struct Spacing {
    std::optional<double> word;
    double letter = 0;
    double glyphHeight = 0;
};
Spacing spacing(const TesseractReader::Line& line);

} // namespace WordGaps
