// Any text as SVG path data: the reader must end, never crash and never read out of bounds.
#include "KivKit/UI/SVGPath.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)SVGPath::tokens(text);
    const QPainterPath path = SVGPath::painterPath(text);
    (void)path.boundingRect();
    return 0;
}
