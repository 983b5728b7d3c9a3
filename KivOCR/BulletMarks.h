#pragma once

#include "KivOCR/TextObservation.h"

#include <QImage>
#include <QList>
#include <QRectF>

// Puts back the bullet "•" that recognition reads as "*", "+", "o" or "s" at a line's start, or
// leaves out: a list copied keeps its marks. Judged by the ink itself, a small round dot filled
// solid and standing in the middle of the line's height. Plain bitmap analysis; callable from any
// thread.
namespace BulletMarks {

// `grey`: the 8-bit grey image the observations were read in.
void apply(QList<TextObservation>& observations, const QImage& grey);
// Whether the ink inside `area` of `grey` is one bullet of a line as tall as `lineBox`.
bool isBullet(const QImage& grey, const QRectF& area, const QRectF& lineBox);

} // namespace BulletMarks
