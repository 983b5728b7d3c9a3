#pragma once

#include "KivKit/UI/SVGPiece.h"

#include <QList>

// The small icons of the thumbnail card and the pins. Each names a system symbol first (there
// are none on Linux, so the drawing after it, on the 24-unit grid, is what shows).
namespace FloatIcons {

const QList<SVGPiece>& pin();
const QList<SVGPiece>& xmark();
const QList<SVGPiece>& lock();

} // namespace FloatIcons
