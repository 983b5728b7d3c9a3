/*
 * Supplies line icons as lists of pieces: a symbol piece first, then the outlines as SVG path data
 * or rounded rectangles. Each list is a local static, built on the first call and shared by later
 * ones, so callers can keep the returned reference while the program runs.
 */
#include "KivShell/Settings/SettingsIcons.h"

namespace SettingsIconsLocal {

SVGPiece symbol(const char* name)
{
    return SVGPiece::symbolPiece(QString::fromLatin1(name));
}

SVGPiece stroked(const char* d)
{
    return SVGPiece(QString::fromLatin1(d));
}

} // namespace SettingsIconsLocal

namespace SettingsIcons {

const QList<SVGPiece>& keyboard()
{
    // Each h.01 is a stroke with almost no length that marks one key; the closing M9 14h6 is the
    // space bar, 6 units long.
    static const QList<SVGPiece> pieces { SettingsIconsLocal::symbol("keyboard"),
        SVGPiece::roundedRect(2, 6, 20, 12, 2, false),
        SettingsIconsLocal::stroked("M6 10h.01M10 10h.01M14 10h.01M18 10h.01M6 14h.01M18 14h.01M9 14h6") };
    return pieces;
}

const QList<SVGPiece>& squareAndArrowDown()
{
    // The tray is open at the top between x 8 and 16, and the arrow comes down through that gap
    // from y 3 to 14.
    static const QList<SVGPiece> pieces { SettingsIconsLocal::symbol("square.and.arrow.down"),
        SettingsIconsLocal::stroked(
            "M8 10H6a2 2 0 0 0-2 2v7a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-7a2 2 0 0 0-2-2h-2"),
        SettingsIconsLocal::stroked("M12 3v11M8.5 10.5L12 14l3.5-3.5") };
    return pieces;
}

const QList<SVGPiece>& handRaised()
{
    // The fingers start at x 8, 11, 14 and 17 and are 3 wide, so neighbours share a side; the last
    // runs on around the palm.
    static const QList<SVGPiece> pieces { SettingsIconsLocal::symbol("hand.raised"),
        SettingsIconsLocal::stroked(
            "M8 13V5.5a1.5 1.5 0 0 1 3 0V12M11 11.5V4a1.5 1.5 0 0 1 3 0v7.5M14 11.5V5.5a1.5 "
            "1.5 0 0 1 3 0V14M17 10.5a1.5 1.5 0 0 1 3 0V15a7 7 0 0 1-7 7h-1a7 7 0 0 "
            "1-5.6-2.8L3.4 15.4a1.5 1.5 0 0 1 2.4-1.8L8 16") };
    return pieces;
}

const QList<SVGPiece>& bolt()
{
    static const QList<SVGPiece> pieces { SettingsIconsLocal::symbol("bolt"),
        SettingsIconsLocal::stroked("M13 2L4 14h7l-1 8 9-12h-7l1-8z") };
    return pieces;
}

const QList<SVGPiece>& lockShield()
{
    // The shackle starts and ends at y 11, the top edge of the lock's body, so the two have to
    // move together.
    static const QList<SVGPiece> pieces { SettingsIconsLocal::symbol("lock.shield"),
        SettingsIconsLocal::stroked("M12 2.5l7.5 3v6c0 4.5-3.2 8.4-7.5 10-4.3-1.6-7.5-5.5-7.5-10v-6z"),
        SVGPiece::roundedRect(9, 11, 6, 5, 1, false),
        SettingsIconsLocal::stroked("M10 11V9.5a2 2 0 0 1 4 0V11") };
    return pieces;
}

const QList<SVGPiece>& chevronDown()
{
    static const QList<SVGPiece> pieces { SettingsIconsLocal::symbol("chevron.down"),
        SettingsIconsLocal::stroked("M6 9l6 6 6-6") };
    return pieces;
}

} // namespace SettingsIcons
