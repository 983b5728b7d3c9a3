/*
 * Builds each icon's list of pieces once, on the first call, in a function-local static, and
 * returns a reference to it, so callers share one list that stays valid until static objects are
 * destroyed at exit.
 */
#include "KivFloat/FloatIcons.h"

namespace FloatIcons {

const QList<SVGPiece>& pin()
{
    static const QList<SVGPiece> pieces { SVGPiece::symbolPiece(QStringLiteral("pin")),
        SVGPiece(QStringLiteral("M12 17v5M8 4h8l-1 6 3 3H6l3-3z")) };
    return pieces;
}

const QList<SVGPiece>& xmark()
{
    static const QList<SVGPiece> pieces { SVGPiece::symbolPiece(QStringLiteral("xmark")),
        SVGPiece(QStringLiteral("M6 6l12 12M18 6L6 18")) };
    return pieces;
}

const QList<SVGPiece>& lock()
{
    static const QList<SVGPiece> pieces { SVGPiece::symbolPiece(QStringLiteral("lock")),
        SVGPiece::roundedRect(5, 11, 14, 10, 2, false), SVGPiece(QStringLiteral("M8 11V7a4 4 0 0 1 8 0v4")) };
    return pieces;
}

} // namespace FloatIcons
