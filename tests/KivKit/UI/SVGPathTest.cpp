/*
 * Pins down how path text becomes a QPainterPath, how pieces write such text, and when an icon
 * swaps its own pieces for a table drawing. The parsing tests run text through
 * SVGPath::painterPath and compare the result, written out by describe(), with a path built by
 * hand. Arcs are checked by their shape instead: end point, length, distance from the centre and
 * number of segments. The last tests feed overflowing, truncated and random text and ask mainly
 * for finite coordinates and a bounded number of elements. Nothing is painted, and no state passes
 * from one test to another.
 */
#include "KivKit/UI/SVGPath.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/SVGPiece.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>
#include <random>

namespace {

// A path as text, one element per entry, coordinates rounded to 1e-4 so that tables can state them.
QStringList describe(const QPainterPath& path)
{
    QStringList out;
    const auto num = [](double v) {
        double r = std::round(v * 10000.0) / 10000.0;
        // The test is true for negative zero as well: -0.00001 rounds to -0.0, which is then
        // replaced by plain 0.
        if (r == 0)
            r = 0; // no "-0"
        return QString::number(r, 'g', 10);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out << QStringLiteral("M%1,%2").arg(num(e.x), num(e.y));
            break;
        case QPainterPath::LineToElement:
            out << QStringLiteral("L%1,%2").arg(num(e.x), num(e.y));
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic as three elements: the current one holds the first control point,
            // the next two hold the second control point and the end point. Quadratics arrive here
            // too, since QPainterPath turns them into cubics.
            const auto c2 = path.elementAt(i + 1);
            const auto p = path.elementAt(i + 2);
            out << QStringLiteral("C%1,%2 %3,%4 %5,%6")
                       .arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(p.x), num(p.y));
            // Steps over the two data elements just read; the loop's own ++i then reaches the next
            // drawing element.
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

// One row of the parser table. The expected path is a function rather than text, so it is built
// through QPainterPath calls and gets the same treatment from Qt as the parsed one, such as a
// dropped zero-length line or an implied move to (0, 0).
struct ParseCase {
    const char* name;
    QString data;
    std::function<void(QPainterPath&)> expected;
};

TEST(SVGPathTest, ParsesPathDataExactly)
{
    const ParseCase cases[] = {
        { "absolute pair repeats as line", QStringLiteral("M1 2 3 4"),
            [](QPainterPath& p) {
                p.moveTo(1, 2);
                p.lineTo(3, 4);
            } },
        { "relative pair repeats as relative line", QStringLiteral("m1 2 3 4"),
            [](QPainterPath& p) {
                p.moveTo(1, 2);
                // The second pair counts from the point before it: 1 + 3 = 4 and 2 + 4 = 6.
                p.lineTo(4, 6);
            } },
        { "minus starts a new number", QStringLiteral("M10-5"), [](QPainterPath& p) { p.moveTo(10, -5); } },
        { "exponent keeps its sign", QStringLiteral("M1e-3 2"), [](QPainterPath& p) { p.moveTo(0.001, 2); } },
        { "upper-case exponent", QStringLiteral("M1E2 2e+1"), [](QPainterPath& p) { p.moveTo(100, 20); } },
        { "missing number reads 0", QStringLiteral("M0 0L5"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                // L takes 5 as x, finds no token left for y and uses 0.
                p.lineTo(5, 0);
            } },
        { "second full stop starts a number", QStringLiteral("M.5.5"),
            [](QPainterPath& p) { p.moveTo(0.5, 0.5); } },
        { "1.5.5 reads as 1.5 and .5", QStringLiteral("M1.5.5"),
            [](QPainterPath& p) { p.moveTo(1.5, 0.5); } },
        { "commas, tabs and line feeds separate", QStringLiteral("M1,2\t3\n4"),
            [](QPainterPath& p) {
                p.moveTo(1, 2);
                p.lineTo(3, 4);
            } },
        { "carriage return stays in the number", QStringLiteral("M1\r 2"),
            [](QPainterPath& p) { p.moveTo(0, 2); } },
        { "leading plus sign", QStringLiteral("M+3 +.5"), [](QPainterPath& p) { p.moveTo(3, 0.5); } },
        { "arc with zero radius is a line", QStringLiteral("M0 0 A0 5 0 0 1 10 0"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.lineTo(10, 0);
            } },
        { "arc ending where it starts is a line", QStringLiteral("M3 3 A5 5 0 0 1 3 3"),
            [](QPainterPath& p) {
                p.moveTo(3, 3);
                // Qt drops a line to the current point, so both sides come down to the single
                // move.
                p.lineTo(3, 3);
            } },
        { "S reflects the last C control point", QStringLiteral("M0 0 C1 1 2 1 3 0 S5 -1 6 0"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.cubicTo(1, 1, 2, 1, 3, 0);
                // The control point (2, 1) mirrored in the end point (3, 0) gives (2·3 - 2, 2·0 -
                // 1) = (4, -1).
                p.cubicTo(4, -1, 5, -1, 6, 0);
            } },
        { "S after a line starts at the current point", QStringLiteral("M0 0 L3 0 S5 -1 6 0"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.lineTo(3, 0);
                p.cubicTo(3, 0, 5, -1, 6, 0);
            } },
        { "repeated S keeps reflecting", QStringLiteral("M0 0 S1 1 2 0 3 -1 4 0"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                // No curve comes before the first S, so its first control point is the current
                // point (0, 0). The second pair of points then mirrors (1, 1) in (2, 0), which
                // gives (3, -1).
                p.cubicTo(0, 0, 1, 1, 2, 0);
                p.cubicTo(3, -1, 3, -1, 4, 0);
            } },
        { "relative C is relative to its start", QStringLiteral("M1 1 c1 1 2 1 3 0"),
            [](QPainterPath& p) {
                p.moveTo(1, 1);
                // All three pairs are offsets from the start (1, 1), not from each other: the end
                // is (1 + 3, 1 + 0) = (4, 1).
                p.cubicTo(2, 2, 3, 2, 4, 1);
            } },
        { "T reflects the last Q control point", QStringLiteral("M0 0 Q1 1 2 0 T4 0"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.quadTo(1, 1, 2, 0);
                // The same mirroring as for S, on the quadratic control point: (1, 1) in (2, 0)
                // gives (3, -1).
                p.quadTo(3, -1, 4, 0);
            } },
        { "T after a line uses the current point", QStringLiteral("M0 0 L2 0 t2 0"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.lineTo(2, 0);
                p.quadTo(2, 0, 4, 0);
            } },
        { "H and V, absolute and relative", QStringLiteral("M1 2 h3 v4 H0 V0"),
            [](QPainterPath& p) {
                p.moveTo(1, 2);
                p.lineTo(4, 2);
                p.lineTo(4, 6);
                p.lineTo(0, 6);
                p.lineTo(0, 0);
            } },
        { "Z returns to the subpath start", QStringLiteral("M1 1 L5 1 L5 5 Z l1 1"),
            [](QPainterPath& p) {
                p.moveTo(1, 1);
                p.lineTo(5, 1);
                p.lineTo(5, 5);
                p.closeSubpath();
                // Closing puts the current point back at (1, 1), so the relative line ends at (2,
                // 2) and not at (6, 6), which it would reach from the last corner.
                p.lineTo(2, 2);
            } },
        { "numbers after Z are stepped over", QStringLiteral("M0 0 L4 0 L4 4 Z 5 6 L1 1"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.lineTo(4, 0);
                p.lineTo(4, 4);
                p.closeSubpath();
                // Z takes no arguments, so 5 and 6 draw nothing. They must still be consumed, or
                // the parser would never get to the L.
                p.lineTo(1, 1);
            } },
        { "numbers after Z at the end", QStringLiteral("M0 0Z 5"), [](QPainterPath& p) { p.moveTo(0, 0); } },
        { "unknown letter takes the next token", QStringLiteral("M0 0 X 7 L1 1"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.lineTo(1, 1);
            } },
        { "unknown letter takes even a command", QStringLiteral("M0 0 X L 5 5 L1 1"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                // X swallows the first L, so the 5 5 behind it draws no line; drawing resumes at
                // the second L.
                p.lineTo(1, 1);
            } },
        { "a lone e is an unknown command", QStringLiteral("M0 0 e 5 L1 1"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.lineTo(1, 1);
            } },
        { "a command letter in a number slot reads 0", QStringLiteral("M0 0 L5 M1 1"),
            [](QPainterPath& p) {
                p.moveTo(0, 0);
                p.lineTo(5, 0);
                // The M was used up as the missing y of L5, so L is still the current command and
                // 1 1 becomes a line instead of a move.
                p.lineTo(1, 1);
            } },
        { "numbers before any command are lines", QStringLiteral("1 2 3 4"),
            [](QPainterPath& p) {
                // There is no move to begin with: QPainterPath starts such a path at (0, 0) by
                // itself, and describe() shows that as a leading M0,0.
                p.lineTo(1, 2);
                p.lineTo(3, 4);
            } },
        { "empty text", QString(), [](QPainterPath&) {} },
    };
    for (const ParseCase& row : cases) {
        SCOPED_TRACE(row.name);
        QPainterPath expected;
        row.expected(expected);
        // Comparing text instead of paths absorbs rounding noise below 1e-4 and makes a failure
        // print both element lists.
        EXPECT_EQ(describe(SVGPath::painterPath(row.data)), describe(expected)) << row.data.toStdString();
    }
}

TEST(SVGPathTest, TokenizerSplitsNumbersAndCommands)
{
    EXPECT_EQ(SVGPath::tokens(u"M10-5"), (QStringList { "M", "10", "-5" }));
    // A minus right after the exponent letter belongs to the number, unlike the one in "M10-5",
    // which begins a new token.
    EXPECT_EQ(SVGPath::tokens(u"M1e-3,2"), (QStringList { "M", "1e-3", "2" }));
    EXPECT_EQ(SVGPath::tokens(u"1.5.5.5"), (QStringList { "1.5", ".5", ".5" }));
    // A carriage return is not a separator, so "2\r3" stays one token. Text with such line ends
    // therefore loses numbers, as the "M1\r 2" row above shows with its x of 0.
    EXPECT_EQ(SVGPath::tokens(u"a1 2\r3"), (QStringList { "a", "1", "2\r3" }));
    // Spaces at either end must not produce empty tokens, which would take up argument slots.
    EXPECT_EQ(SVGPath::tokens(u"  -.5-.5 "), (QStringList { "-.5", "-.5" }));
}

TEST(SVGPathTest, ArcScaledUpToReachItsEndIsHalfAnEllipse)
{
    // Radius 1 cannot span 10 units: the radii grow to 5, the centre is the midpoint.
    const QPainterPath path = SVGPath::painterPath(u"M0 0 A1 1 0 0 1 10 0");
    const QPointF end = path.currentPosition();
    EXPECT_NEAR(end.x(), 10, 1e-9);
    EXPECT_NEAR(end.y(), 0, 1e-9);
    // Sweep 1 on a y-down grid turns through the top: the middle of the arc is at (5, -5).
    const QPointF middle = path.pointAtPercent(0.5);
    EXPECT_NEAR(middle.x(), 5, 0.05);
    EXPECT_NEAR(middle.y(), -5, 0.05);
    // Two quarter segments.
    EXPECT_EQ(path.elementCount(), 1 + 2 * 3);

    // With sweep 0 the same arc bulges the other way, through (5, 5). Checking both signs catches
    // a swapped sweep flag, which the end point alone cannot show.
    const QPainterPath other = SVGPath::painterPath(u"M0 0 A1 1 0 0 0 10 0");
    EXPECT_NEAR(other.pointAtPercent(0.5).y(), 5, 0.05);
}

TEST(SVGPathTest, LargeArcFlagChoosesTheLongWay)
{
    // A radius-5 arc from (0,0) to (5,5): the short way is a quarter circle, the long way three.
    const QPainterPath small = SVGPath::painterPath(u"M0 0 A5 5 0 0 1 5 5");
    const QPainterPath large = SVGPath::painterPath(u"M0 0 A5 5 0 1 1 5 5");
    // A move plus one cubic of three elements for the 90° arc; the 270° arc below needs three
    // cubics, hence 1 + 9 = 10 elements.
    EXPECT_EQ(small.elementCount(), 1 + 3);
    EXPECT_EQ(large.elementCount(), 1 + 3 * 3);
    // A quarter of the circumference is 5π/2, about 7.85; the long way is three times that, about
    // 23.56.
    EXPECT_NEAR(small.length(), 5 * M_PI / 2, 0.05);
    EXPECT_NEAR(large.length(), 5 * 3 * M_PI / 2, 0.1);
    // Both bend clockwise on screen: the short way around (0, 5), the long way around (5, 0). The
    // control distance (4/3)·tan(δ/4) keeps every segment on the circle.
    for (double t = 0; t <= 1.0; t += 0.05) {
        // The loop stays within 0 to 1 because pointAtPercent accepts no other range. Both end
        // points lie 5 units from either centre, so only the points between them tell the two arcs
        // apart.
        EXPECT_NEAR(QLineF(QPointF(0, 5), small.pointAtPercent(t)).length(), 5, 0.01) << t;
        EXPECT_NEAR(QLineF(QPointF(5, 0), large.pointAtPercent(t)).length(), 5, 0.01) << t;
    }
}

TEST(SVGPathTest, CircleOfRadiusZeroIsTwoZeroLengthSegments)
{
    const SVGPiece piece = SVGPiece::circle(4, 4, 0, false);
    // The way back is written as the negated diameter, so a radius of 0 yields "-0.0"; the sign is
    // part of the expected text.
    EXPECT_EQ(piece.d, QStringLiteral("M4.0 4.0 a0.0 0.0 0 1 0 0.0 0 a0.0 0.0 0 1 0 -0.0 0 Z"));
    // Qt keeps no zero-length segments; the path stays a point at the centre.
    const QPainterPath path = SVGPath::painterPath(piece.d);
    // Without this check an empty path would pass, since the loop below would have nothing to
    // compare.
    ASSERT_GE(path.elementCount(), 1);
    for (int i = 0; i < path.elementCount(); ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), QPointF(4, 4));
}

TEST(SVGPathTest, PathTextGenerators)
{
    struct Row {
        const char* name;
        SVGPiece piece;
        QString d;
        bool fill;
        bool stroke;
    };
    // A circle starts at its leftmost point, 12 - 3 = 9, and goes round in two half arcs of 6
    // units across, since one arc cannot end where it starts. In the limited rectangle the radius
    // 5 drops to 4 / 2 = 2, which leaves straight edges of 10 - 2·2 = 6 and 4 - 2·2 = 0.
    const Row rows[] = {
        { "circle", SVGPiece::circle(12, 12, 3, false),
            QStringLiteral("M9.0 12.0 a3.0 3.0 0 1 0 6.0 0 a3.0 3.0 0 1 0 -6.0 0 Z"), false, true },
        { "filled circle, fractions", SVGPiece::circle(4.5, 2.25, 0.5, true),
            QStringLiteral("M4.0 2.25 a0.5 0.5 0 1 0 1.0 0 a0.5 0.5 0 1 0 -1.0 0 Z"), true, false },
        { "rounded rect, radius limited to half the shorter side",
            SVGPiece::roundedRect(0, 0, 10, 4, 5, false),
            QStringLiteral("M2.0 0.0 h6.0 a2.0 2.0 0 0 1 2.0 2.0 v0.0 a2.0 2.0 0 0 1 -2.0 2.0 h-6.0 a2.0 2.0 "
                           "0 0 1 -2.0 -2.0 v-0.0 a2.0 2.0 0 0 1 2.0 -2.0 Z"),
            false, true },
        { "rounded rect", SVGPiece::roundedRect(1, 2, 20, 10, 3, true),
            QStringLiteral("M4.0 2.0 h14.0 a3.0 3.0 0 0 1 3.0 3.0 v4.0 a3.0 3.0 0 0 1 -3.0 3.0 h-14.0 a3.0 "
                           "3.0 0 0 1 -3.0 -3.0 v-4.0 a3.0 3.0 0 0 1 3.0 -3.0 Z"),
            true, false },
        { "radius 0 is the plain rectangle", SVGPiece::roundedRect(1, 2, 3, 4, 0, true),
            QStringLiteral("M1.0 2.0 h3.0 v4.0 h-3.0 Z"), true, false },
        { "negative radius is the plain rectangle", SVGPiece::roundedRect(0, 0, 3, 4, -1, false),
            QStringLiteral("M0.0 0.0 h3.0 v4.0 h-3.0 Z"), false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.piece.d, row.d);
        EXPECT_EQ(row.piece.fill, row.fill);
        EXPECT_EQ(row.piece.stroke, row.stroke);
        // Generated pieces carry no stroke width of their own.
        EXPECT_FALSE(row.piece.lineWidth.has_value());
        EXPECT_TRUE(row.piece.isDrawable());
    }
    // The generated rectangle draws exactly its box.
    const QRectF box = SVGPath::painterPath(SVGPiece::roundedRect(1, 2, 20, 10, 3, false).d).boundingRect();
    // The corners must touch the edges without bulging past them: the right edge is 1 + 20 = 21,
    // the bottom 2 + 10 = 12.
    EXPECT_NEAR(box.left(), 1, 1e-6);
    EXPECT_NEAR(box.top(), 2, 1e-6);
    EXPECT_NEAR(box.right(), 21, 1e-6);
    EXPECT_NEAR(box.bottom(), 12, 1e-6);
}

TEST(SVGPathTest, NumbersAreWrittenInTheShortestExactForm)
{
    // Whole numbers keep a ".0", and the rows on either side of each limit fix where the exponent
    // form begins: 0.0001 is still plain but 0.00001 is not, 1e15 is plain but 1e16 is not.
    const std::pair<double, const char*> rows[] = {
        { 10, "10.0" },
        { 4.5, "4.5" },
        { 0.1, "0.1" },
        { -2, "-2.0" },
        { -0.0, "-0.0" },
        { 0.0, "0.0" },
        { 1.0 / 3.0, "0.3333333333333333" },
        { 0.0001, "0.0001" },
        { 0.00001, "1e-05" },
        { 1.5e-7, "1.5e-07" },
        { 123456.789, "123456.789" },
        { 1e15, "1000000000000000.0" },
        { 1e16, "1e+16" },
        { 2.5e20, "2.5e+20" },
    };
    for (const auto& [value, text] : rows) {
        SCOPED_TRACE(text);
        // The comparison has to be on text, because -0.0 and 0.0 are equal as numbers.
        EXPECT_EQ(SVGPiece::number(value), QString::fromLatin1(text));
    }
}

TEST(SVGPathTest, OverrideSubstitution)
{
    const SVGPiece own(QStringLiteral("M0 0H20V20H0Z"), true, false);
    const SVGPiece table(QStringLiteral("M5 19L19 5"), false, true);

    const SVGIcon onGrid24({ SVGPiece::symbolPiece("line.diagonal"), own }, 24, 16, 2);
    // The table's stroked line replaces the whole list, the filled square included, while size and
    // line width stay as given.
    EXPECT_EQ(onGrid24.pieces, QList<SVGPiece> { table });
    EXPECT_EQ(onGrid24.size, 16);
    EXPECT_EQ(onGrid24.lineWidth, 2);

    const SVGIcon onGrid20({ SVGPiece::symbolPiece("line.diagonal"), own }, 20, 16, 2);
    // The table is drawn for grid 24, so on any other grid the list is kept as it was, with the
    // symbol piece still in front.
    EXPECT_EQ(onGrid20.pieces, (QList<SVGPiece> { SVGPiece::symbolPiece("line.diagonal"), own }));

    const SVGIcon unknownName({ SVGPiece::symbolPiece("star"), own }, 24, 16, 2);
    EXPECT_EQ(unknownName.pieces.size(), 2);

    const SVGIcon symbolNotFirst({ own, SVGPiece::symbolPiece("line.diagonal") }, 24, 16, 2);
    // Only a symbol piece in first place triggers the swap; further back it is left alone.
    EXPECT_EQ(symbolNotFirst.pieces.size(), 2);

    const SVGIcon viaSymbol = SVGIcon::symbol("vantle.text-mask", { own }, 20);
    EXPECT_EQ(viaSymbol.pieces,
        QList<SVGPiece> { SVGPiece(SVGPath::overrides().value("vantle.text-mask"), false, true) });
    // The caller passes only a size here; the grid of 24 and the width of 1.8 come from
    // SVGIcon::symbol itself.
    EXPECT_EQ(viaSymbol.grid, 24);
    EXPECT_EQ(viaSymbol.lineWidth, 1.8);

    // The plain path form never substitutes.
    const SVGIcon plain = SVGIcon::path(QStringLiteral("M1 1L2 2"), 24, 24, 1.8);
    EXPECT_EQ(plain.pieces, QList<SVGPiece> { SVGPiece(QStringLiteral("M1 1L2 2"), false, true) });

    // Fixes the size of the table, so adding or removing a drawing means changing this number too.
    EXPECT_EQ(SVGPath::overrides().size(), 13);
    EXPECT_FALSE(SVGPiece::symbolPiece("x").isDrawable());
    EXPECT_FALSE(SVGPiece(QString(), false, true).isDrawable());
}

// Rejects infinities as well as NaN. An empty path passes, which suits input that draws nothing.
bool allFinite(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            return false;
    }
    return true;
}

TEST(SVGPathTest, HostileInputEndsWithFiniteGeometry)
{
    // The rows strain different steps: numbers too large for a double, sums and squares that
    // overflow, radii so small that dividing by them overflows, commands cut off before their
    // arguments, lone surrogates and letters outside ASCII.
    const QString nasty[] = {
        QStringLiteral("M1e999 2 L3 4"),
        QStringLiteral("M0 0 A1e308 1e308 0 1 1 1e308 -1e308"),
        QStringLiteral("M1e308 1e308 l1e308 1e308 l1e308 1e308"),
        QStringLiteral("M0 0 A1 1 1e400 1 1 5 5"),
        QStringLiteral("M0 0 A1e-320 1e-320 0 1 1 5 5"),
        QStringLiteral("M0 0 A1 1e-300 45 0 1 1e300 1"),
        QStringLiteral("Z1 2 3 z z z 4"),
        QStringLiteral("e E eE Ee -- .... ++ +- -+ e-"),
        QString(QChar(0xD800)) + QStringLiteral("M1 2") + QChar(0xDC00),
        QStringLiteral("M0 0 C"),
        QStringLiteral("A"),
        QStringLiteral("M 5 5 ß 4 ж 3 L 1 1"),
    };
    for (const QString& data : nasty) {
        SCOPED_TRACE(data.toStdString());
        EXPECT_TRUE(allFinite(SVGPath::painterPath(data)));
    }
    // Overflowing numbers read as 0.
    EXPECT_EQ(describe(SVGPath::painterPath(u"M1e999 2")), QStringList { "M0,2" });
}

TEST(SVGPathTest, RandomBytesNeverHangOrCrash)
{
    // The fixed seed makes a failure repeat on the next run with the same standard library; the
    // distributions may give other values with another one.
    std::mt19937 random(20240611);
    const std::string alphabet = "MmLlHhVvCcSsQqTtAaZzXe E.-+,0123456789\t\n\r";
    for (int round = 0; round < 20000; ++round) {
        std::uniform_int_distribution<int> length(0, 48);
        std::uniform_int_distribution<int> pick(0, 9);
        QByteArray bytes;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            // About eight bytes in ten come from the path alphabet, so that many inputs get past
            // the tokenizer into the drawing commands. The rest are arbitrary and may form invalid
            // UTF-8, which fromUtf8 turns into replacement characters.
            if (pick(random) < 8)
                bytes.append(alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)]);
            else
                bytes.append(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)));
        }
        const QString data = QString::fromUtf8(bytes);
        const QPainterPath path = SVGPath::painterPath(data);
        ASSERT_TRUE(allFinite(path)) << bytes.toHex().toStdString();
        // Output must grow no faster than in proportion to the input: at most 784 elements for 48
        // bytes. The + 1 leaves room for the elements of an empty or very short text.
        ASSERT_LE(path.elementCount(), 16 * (n + 1)) << bytes.toHex().toStdString();
    }
}

} // namespace
