/*
 * Supplies the shell's icons as lists of drawing pieces, one function for each icon. Short helpers
 * build the pieces: a symbol name, a path, a path with its own width, a rounded rectangle or a
 * circle. Each function keeps its list in a local static, which C++ initialises once even when
 * threads race, and returns a reference to it, so callers share one list that lives as long as the
 * program.
 */
#include "KivShell/Support/ShellIcons.h"

namespace ShellIcons {

namespace {

SVGPiece S(const char* name)
{
    return SVGPiece::symbolPiece(QString::fromLatin1(name));
}

// Gives no width, so the stroke follows whatever draws the icon; W() is the variant that fixes
// one.
SVGPiece P(const char* d)
{
    return SVGPiece(QString::fromLatin1(d));
}

// A stroked path with a line width of its own.
SVGPiece W(const char* d, double width)
{
    return SVGPiece(QString::fromLatin1(d), false, true, width);
}

// Takes a corner and a size, not two corners: 3, 4, 18, 16 spans x 3 to 21 and y 4 to 20.
SVGPiece R(double x, double y, double w, double h, double r)
{
    return SVGPiece::roundedRect(x, y, w, h, r, false);
}

SVGPiece C(double cx, double cy, double r, bool fill)
{
    return SVGPiece::circle(cx, cy, r, fill);
}

// The four corner marks of a viewfinder.
constexpr const char* corners
    = "M3 8V5a2 2 0 0 1 2-2h3M16 3h3a2 2 0 0 1 2 2v3M3 16v3a2 2 0 0 0 2 2h3M16 21h3a2 2 0 0 0 2-2v-3";

} // namespace

const QList<SVGPiece>& clockArrowCirclepath()
{
    static const QList<SVGPiece> pieces { S("clock.arrow.circlepath"), R(3, 4, 18, 16, 2), P("M3 9h18") };
    return pieces;
}

const QList<SVGPiece>& rectangleDashed()
{
    // The corner marks are shared with textViewfinder() and arrowTriangle2Circlepath(), so
    // changing them alters all three icons.
    static const QList<SVGPiece> pieces { S("rectangle.dashed"), P(corners) };
    return pieces;
}

const QList<SVGPiece>& display()
{
    // The screen ends at y 4 + 13 = 17, where the stem starts; the stem runs 4 down to the foot at
    // y 21.
    static const QList<SVGPiece> pieces { S("display"), R(3, 4, 18, 13, 2), P("M8 21h8M12 17v4") };
    return pieces;
}

const QList<SVGPiece>& macwindow()
{
    // The h.01 segments have almost no length, so how the two dots look depends on the line caps
    // of the stroke.
    static const QList<SVGPiece> pieces { S("macwindow"), R(3, 5, 18, 14, 2),
        P("M3 9h18M6 7h.01M8.5 7h.01") };
    return pieces;
}

const QList<SVGPiece>& scroll()
{
    static const QList<SVGPiece> pieces { S("scroll"), P("M6 8l6 6 6-6M6 14l6 6 6-6") };
    return pieces;
}

const QList<SVGPiece>& textViewfinder()
{
    // The last path is a letter A: up from (9,15) to (12,8), down to (15,15), with its bar at y
    // 13.
    static const QList<SVGPiece> pieces { S("text.viewfinder"), P(corners), P("M9 15l3-7 3 7M10 13h4") };
    return pieces;
}

const QList<SVGPiece>& ellipsis()
{
    // Centres 6 apart with radius 1.6 leave gaps of 2.8 between the dots.
    static const QList<SVGPiece> pieces { S("ellipsis"), C(6, 12, 1.6, true), C(12, 12, 1.6, true),
        C(18, 12, 1.6, true) };
    return pieces;
}

const QList<SVGPiece>& chevronLeft()
{
    static const QList<SVGPiece> pieces { S("chevron.left"), P("M15 6l-6 6 6 6") };
    return pieces;
}

const QList<SVGPiece>& chevronRight()
{
    // This mirrors chevronLeft() about x 12: the tip is at x 15 here and at x 9 there.
    static const QList<SVGPiece> pieces { S("chevron.right"), P("M9 6l6 6-6 6") };
    return pieces;
}

const QList<SVGPiece>& icloudAndArrowUp()
{
    static const QList<SVGPiece> pieces { S("icloud.and.arrow.up"),
        P("M7 18a4 4 0 0 1-.6-7.95A6 6 0 0 1 18 9a4 4 0 0 1 0 8h-1"), P("M12 12v9M9 15l3-3 3 3") };
    return pieces;
}

const QList<SVGPiece>& checkmark()
{
    // The fixed width of 2 keeps the tick's weight the same whatever width the caller strokes
    // with.
    static const QList<SVGPiece> pieces { S("checkmark"), W("M5 12l5 5L20 7", 2) };
    return pieces;
}

const QList<SVGPiece>& gearshape()
{
    // The eight spokes stop short of the hub: the hub's edge is at x 9 and the left spoke ends at
    // x 5.
    static const QList<SVGPiece> pieces { S("gearshape"), C(12, 12, 3, false),
        P("M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1") };
    return pieces;
}

const QList<SVGPiece>& arrowTriangle2Circlepath()
{
    static const QList<SVGPiece> pieces { S("arrow.triangle.2.circlepath"), P(corners),
        P("M9 12a3 3 0 1 0 1-2.2M9 8v2h2") };
    return pieces;
}

const QList<SVGPiece>& macwindowOnRectangle()
{
    static const QList<SVGPiece> pieces { S("macwindow.on.rectangle"), R(3, 5, 18, 14, 2), P("M3 9h18"),
        P("M13 14l2 2 3-4") };
    return pieces;
}

const QList<SVGPiece>& timer()
{
    // The centre sits at y 13, so the dial spans y 5 to 21 and leaves room above for the button at
    // y 2.
    static const QList<SVGPiece> pieces { S("timer"), C(12, 13, 8, false), P("M12 9v4l3 2M10 2h4") };
    return pieces;
}

const QList<SVGPiece>& chevronUp2()
{
    static const QList<SVGPiece> pieces { S("chevron.up.2"), P("M6 16l6-6 6 6M6 10l6-6 6 6") };
    return pieces;
}

const QList<SVGPiece>& chevronRight2()
{
    static const QList<SVGPiece> pieces { S("chevron.right.2"), P("M8 6l6 6-6 6M14 6l6 6-6 6") };
    return pieces;
}

const QList<SVGPiece>& eyedropper()
{
    // The second path starts at (13,8) and ends at (16,11), both corners of the first, so the two
    // must be moved together.
    static const QList<SVGPiece> pieces { S("eyedropper"), P("M3 21l1-4 9-9 3 3-9 9z"),
        P("M13 8l3-3a2 2 0 0 1 3 3l-3 3") };
    return pieces;
}

const QList<SVGPiece>& doc()
{
    // The fold runs from (14,3) to (18,7), the ends of the outline's cut corner.
    static const QList<SVGPiece> pieces { S("doc"), P("M7 3h7l4 4v14H7z"), P("M14 3v4h4") };
    return pieces;
}

const QList<SVGPiece>& docOnClipboard()
{
    static const QList<SVGPiece> pieces { S("doc.on.clipboard"), R(6, 4, 12, 17, 2),
        P("M9 4V3h6v1M9 11h6M9 15h4") };
    return pieces;
}

const QList<SVGPiece>& stepsRing()
{
    // This ring and the dot of stepsDot() carry no symbol name. Both are centred on (12,12), so
    // they line up when drawn on top of each other.
    static const QList<SVGPiece> pieces { C(12, 12, 8, false) };
    return pieces;
}

const QList<SVGPiece>& stepsDot()
{
    static const QList<SVGPiece> pieces { C(12, 12, 3, true) };
    return pieces;
}

const QList<SVGPiece>& magnifyingglass()
{
    static const QList<SVGPiece> pieces { S("magnifyingglass"), C(11, 11, 6, false), P("M16 16l5 5M9 11h4") };
    return pieces;
}

const QList<SVGPiece>& exclamationmarkTriangle()
{
    static const QList<SVGPiece> pieces { S("exclamationmark.triangle"), P("M12 3 L22 20 H2 Z"),
        W("M12 10v4M12 17v.5", 2) };
    return pieces;
}

const QList<SVGPiece>& xmark()
{
    static const QList<SVGPiece> pieces { S("xmark"), P("M6 6l12 12M18 6L6 18") };
    return pieces;
}

const QList<SVGPiece>& docOnDoc()
{
    // The rear sheet is left open where the front one covers it: its path starts at (15,9) on the
    // front sheet's top edge and ends at (9,15) on its left edge.
    static const QList<SVGPiece> pieces { S("doc.on.doc"), R(9, 9, 11, 11, 2),
        P("M15 9V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v7a2 2 0 0 0 2 2h3") };
    return pieces;
}

const QList<SVGPiece>& trash()
{
    static const QList<SVGPiece> pieces { S("trash"), P("M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13") };
    return pieces;
}

const QList<SVGPiece>& link()
{
    // The second half of the path is the first turned by 180 degrees about (12,12), so an edit to
    // one half needs its counterpart in the other.
    static const QList<SVGPiece> pieces { S("link"),
        P("M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 "
          "5.7l1-1") };
    return pieces;
}

const QList<SVGPiece>& house()
{
    // The eaves span x 3 to 21 and the walls x 5 to 19, so the roof overhangs by 2 on both sides.
    static const QList<SVGPiece> pieces { S("house"), P("M3 11l9-7 9 7"), P("M5 10v10h14V10"),
        P("M10 20v-5h4v5") };
    return pieces;
}

const QList<SVGPiece>& infoCircle()
{
    static const QList<SVGPiece> pieces { S("info.circle"), C(12, 12, 9, false), W("M12 11v5M12 8v.5", 2) };
    return pieces;
}

const QList<SVGPiece>& power()
{
    // The large-arc flag of 1 takes the arc the long way round through the bottom, leaving the gap
    // at the top for the stem; 0 would draw just the short piece across that gap.
    static const QList<SVGPiece> pieces { S("power"), P("M12 3v9"), P("M7.5 6.3a7 7 0 1 0 9 0") };
    return pieces;
}

const QList<SVGPiece>& arrowDownCircle()
{
    static const QList<SVGPiece> pieces { S("arrow.down.circle"), C(12, 12, 9, false),
        P("M12 7v9M8 12l4 4 4-4") };
    return pieces;
}

const QList<SVGPiece>& laptopcomputer()
{
    static const QList<SVGPiece> pieces { S("laptopcomputer"), R(5, 5, 14, 10, 1.5), P("M3 19h18") };
    return pieces;
}

const QList<SVGPiece>& textAlignleft()
{
    static const QList<SVGPiece> pieces { S("text.alignleft"), P("M4 6h16M4 10h11M4 14h16M4 18h9") };
    return pieces;
}

const QList<SVGPiece>& qrcode()
{
    // Three squares fill three corners, and the loose strokes of the last path fill the fourth.
    static const QList<SVGPiece> pieces { S("qrcode"), R(4, 4, 6, 6, 1), R(14, 4, 6, 6, 1), R(4, 14, 6, 6, 1),
        P("M14 14h2v2M20 14v.5M14 20h.5M18 18h2v2") };
    return pieces;
}

const QList<SVGPiece>& tablecells()
{
    // The inner lines give columns 6 wide and rows 5, 4.5 and 4.5 high, from y 5 to 19.
    static const QList<SVGPiece> pieces { S("tablecells"), R(3, 5, 18, 14, 2),
        P("M3 10h18M3 14.5h18M9 5v14M15 5v14") };
    return pieces;
}

} // namespace ShellIcons
