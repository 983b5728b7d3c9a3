/*
 * Builds the menu icons: each function pairs a symbol name with pieces drawn on a shared grid and
 * passes the requested size along. Free-form lines go through stroke, while circles and rounded
 * rectangles come from SVGPiece's own builders.
 */
#include "KivPlus/Shared/PlusIcons.h"

namespace PlusIcons {

namespace {

SVGPiece stroke(const char* d)
{
    // SVG path data is plain ASCII, so the Latin-1 conversion keeps it exact.
    return SVGPiece(QString::fromLatin1(d));
}

} // namespace

SVGIcon sensitive(double size)
{
    return SVGIcon::symbol(QStringLiteral("eye.slash"),
        { stroke("M12 3l8 3v6c0 4.5-3.4 8.3-8 9-4.6-.7-8-4.5-8-9V6z"), stroke("M9 12h6") }, size);
}

SVGIcon steps(double size)
{
    // The circles end at y = 9 and start again at y = 15; "M6 9v6" joins them exactly, so moving
    // one means changing the path.
    return SVGIcon::symbol(QStringLiteral("list.number"),
        { SVGPiece::circle(6, 6, 3, false), SVGPiece::circle(6, 18, 3, false),
            stroke("M12 6h9M12 18h9M6 9v6") },
        size);
}

SVGIcon bug(double size)
{
    return SVGIcon::symbol(QStringLiteral("ladybug"),
        { SVGPiece::roundedRect(7, 8, 10, 12, 5, false),
            stroke("M9 8V6a3 3 0 0 1 6 0v2M3 13h4M17 13h4M4 7l3 3M20 7l-3 3M4 19l3-2M20 19l-3-2M12 12v6") },
        size);
}

SVGIcon frames(double size)
{
    return SVGIcon::symbol(QStringLiteral("iphone"),
        { SVGPiece::roundedRect(6, 2, 12, 20, 3, false), stroke("M10 18h4") }, size);
}

SVGIcon designQA(double size)
{
    // The second square starts at 9 and the first ends at 15, so they overlap by 6 units.
    return SVGIcon::symbol(QStringLiteral("square.on.square.dashed"),
        { SVGPiece::roundedRect(3, 3, 12, 12, 1, false), stroke("M9 9h12v12H9z"), stroke("M3 21l4-4") },
        size);
}

SVGIcon beautify(double size)
{
    // Both squares are centred on 12: 3 + 18 / 2 and 7.5 + 9 / 2.
    return SVGIcon::symbol(QStringLiteral("photo.artframe"),
        { SVGPiece::roundedRect(3, 3, 18, 18, 4, false), SVGPiece::roundedRect(7.5, 7.5, 9, 9, 2, false) },
        size);
}

SVGIcon watermark(double size)
{
    return SVGIcon::symbol(QStringLiteral("signature"),
        { SVGPiece::roundedRect(3, 4, 18, 16, 2, false), stroke("M12 14l2-4 2 4M13 13h2M6 17h6") }, size);
}

SVGIcon gif(double size)
{
    return SVGIcon::symbol(QStringLiteral("square.split.2x1"),
        { SVGPiece::roundedRect(3, 5, 18, 14, 2, false), stroke("M12 5v14"),
            stroke("M6 9h3M15 9h3M6 12h3M15 12h3") },
        size);
}

} // namespace PlusIcons
