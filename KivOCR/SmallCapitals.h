#pragma once

#include "KivOCR/TextObservation.h"

#include <QList>

// Some small letters are their capitals drawn smaller ("s" and "S", "x" and "X", "o" and "O"), and
// recognition takes one for the other ("xISx" for "xlsx"): a capital of that kind whose ink stands
// only as tall as the line's small letters, beside a small letter of its word, is put back as the
// small letter. Pure; callable from any thread.
namespace SmallCapitals {

void apply(QList<TextObservation>& observations);

} // namespace SmallCapitals
