#pragma once

#include "KivOCR/TextObservation.h"

#include <QList>

// In a terminal font the small "l" stands on a foot and recognition reads it as "L" ("taiL",
// "dữ Liệu"): in a line whose letters stand at one pitch, an "L" inside a word, or opening a word
// in the middle of a sentence before small letters, is put back as "l". Pure; callable from any
// thread.
namespace MonospaceLetters {

void apply(QList<TextObservation>& observations);
// Whether the glyphs of the line stand at one pitch, as a terminal font sets them.
bool isMonospaced(const TextObservation& observation);

} // namespace MonospaceLetters
