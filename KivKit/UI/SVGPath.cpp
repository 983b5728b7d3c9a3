/*
 * Reads SVG path data in two passes and holds the built-in drawings. The tokenizer cuts the text
 * into command letters and number texts; the walker then steps through them with one index,
 * keeping the current point, the subpath's start and the last control point, and appends to a
 * QPainterPath. Arcs are turned into cubic curves on the way. Bad input shows up as zeros or
 * left-out segments, not as an error, and each round of the walk moves the index forward, so it
 * ends.
 */
#include "KivKit/UI/SVGPath.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace SVGPath {

namespace {

struct Token {
    QString text;
    char32_t letter = 0; // set when the token is a single letter, which is read as a command
};

// The letter e is kept out because it belongs to exponents such as 1e-3.
bool isCommandLetter(char32_t c)
{
    return c != U'e' && c != U'E' && QChar::isLetter(c);
}

// Numbers may touch without a separator: a minus sign starts a new one unless it follows an
// exponent's e, and so does a second decimal point. "M12-3.5.5" gives M, 12, -3.5 and .5, while
// "1e-3" stays whole.
std::vector<Token> tokenize(QStringView data)
{
    std::vector<Token> out;
    QString buffer;
    char32_t previous = U' ';
    const auto flush = [&] {
        if (!buffer.isEmpty()) {
            out.push_back({ buffer, 0 });
            buffer.clear();
        }
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        char32_t c = data[i].unicode();
        // A character outside the basic plane takes two UTF-16 units; joining them lets it be
        // classed as one letter or one stray character.
        if (data[i].isHighSurrogate() && i + 1 < data.size() && data[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(data[i], data[i + 1]);
            ++i;
        }
        if (isCommandLetter(c)) {
            flush();
            out.push_back({ QString::fromUcs4(&c, 1), c });
        } else if (c == U',' || c == U' ' || c == U'\n' || c == U'\t') {
            flush();
        } else if (c == U'-') {
            if (previous != U'e' && previous != U'E')
                flush();
            buffer.append(QLatin1Char('-'));
        } else if (c == U'.') {
            if (buffer.contains(QLatin1Char('.')))
                flush();
            buffer.append(QLatin1Char('.'));
        } else {
            buffer.append(QString::fromUcs4(&c, 1));
        }
        previous = c;
    }
    flush();
    // A lone "e" or "E" left in a number slot is still a single letter, and reads as a command.
    for (Token& token : out) {
        if (!token.letter && token.text.size() == 1 && token.text.front().isLetter())
            token.letter = token.text.front().unicode();
    }
    return out;
}

// A decimal number taking the whole token; anything else, and anything out of the range of a
// finite double, reads as 0 so that no infinity reaches the geometry.
double readNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars does not accept a leading plus, so it is stepped over. With a second sign behind
    // it the plus stays, which makes "+-5" fail and read as 0 instead of -5.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+')
        ++begin;
    if (begin == end)
        return 0;
    double value = 0;
    // from_chars ignores the locale, so the decimal point is a point everywhere. It may also stop
    // early, as it would on "1+2", hence the check that it reached the end.
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return 0;
    return value;
}

// Each number read is finite, but sums need not be: a relative step of 1e308 from 1e308 overflows
// to infinity. The drawing helpers test their points with this.
bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Good for a single run, since the index and the path are not reset.
class Walker {
public:
    explicit Walker(std::vector<Token> tokens)
        : tokens(std::move(tokens))
    { }

    // A command letter stays in force while numbers follow, so "L1 1 2 2" draws two lines. Extra
    // pairs after a move are lines: "M1 1 5 5" moves to (1, 1) and draws to (5, 5). As `command`
    // starts out as M, data that opens with numbers begins with a line from (0, 0).
    QPainterPath run()
    {
        while (index < tokens.size()) {
            const Token& token = tokens[index];
            if (token.letter) {
                command = token.letter;
                ++index;
            } else if (command == U'Z' || command == U'z') {
                // Numbers right after a close belong to no command: step over each one, so the
                // walk always moves on.
                ++index;
                continue;
            } else if (command == U'M') {
                command = U'L';
            } else if (command == U'm') {
                command = U'l';
            }
            execute(command);
            // Stored after execute(), so that S and T still see the command before them while they
            // run.
            previous = command;
        }
        return path;
    }

private:
    // Takes whatever token comes next; a command letter in a number's place is used up too and
    // reads as 0. The index moves even past the end, which is why the loop in run() tests with
    // `<`.
    double next()
    {
        const double value = index < tokens.size() ? readNumber(tokens[index].text) : 0.0;
        ++index;
        return value;
    }

    // x and y are read in separate statements because C++ leaves the evaluation order of function
    // arguments open. A relative point is measured from `current`, which the helpers below change
    // only once the whole segment has been read, so all points of one curve share the same base.
    QPointF point(bool relative)
    {
        const double x = next();
        const double y = next();
        return relative ? QPointF(current.x() + x, current.y() + y) : QPointF(x, y);
    }

    void moveTo(QPointF p)
    {
        if (finite(p))
            path.moveTo(p);
        current = p;
        start = p;
    }

    // A segment with a point that is not finite, its starting point included, is left out.
    // `current` moves regardless, so the following commands are still measured from where the data
    // says they are.
    void lineTo(QPointF p)
    {
        if (finite(p) && finite(current))
            path.lineTo(p);
        current = p;
    }

    void cubicTo(QPointF c1, QPointF c2, QPointF p)
    {
        if (finite(c1) && finite(c2) && finite(p) && finite(current))
            path.cubicTo(c1, c2, p);
        current = p;
    }

    void quadTo(QPointF c, QPointF p)
    {
        if (finite(c) && finite(p) && finite(current))
            path.quadTo(c, p);
        current = p;
    }

    void execute(char32_t cmd)
    {
        const bool relative = cmd >= U'a' && cmd <= U'z';
        switch (cmd) {
        case U'M':
        case U'm':
            moveTo(point(relative));
            lastControl.reset();
            break;
        case U'L':
        case U'l':
            lineTo(point(relative));
            lastControl.reset();
            break;
        case U'H':
        case U'h': {
            const double x = next();
            lineTo(QPointF(relative ? current.x() + x : x, current.y()));
            lastControl.reset();
            break;
        }
        case U'V':
        case U'v': {
            const double y = next();
            lineTo(QPointF(current.x(), relative ? current.y() + y : y));
            lastControl.reset();
            break;
        }
        case U'C':
        case U'c': {
            const QPointF c1 = point(relative);
            const QPointF c2 = point(relative);
            const QPointF p = point(relative);
            cubicTo(c1, c2, p);
            lastControl = c2;
            break;
        }
        case U'S':
        case U's': {
            const QPointF c2 = point(relative);
            const QPointF p = point(relative);
            // The control point is mirrored only after a command of the same family; `lastControl`
            // is shared with the quadratic curves, so its presence alone is not enough. With the
            // current point at (10, 10) and the last control at (8, 6), the new one is (12, 14).
            // Otherwise the current point serves as control.
            const bool reflect = lastControl && isOneOf(previous, U"CcSs");
            const QPointF c1 = reflect ? 2 * current - *lastControl : current;
            cubicTo(c1, c2, p);
            lastControl = c2;
            break;
        }
        case U'Q':
        case U'q': {
            const QPointF c = point(relative);
            const QPointF p = point(relative);
            quadTo(c, p);
            lastControl = c;
            break;
        }
        case U'T':
        case U't': {
            const QPointF p = point(relative);
            const bool reflect = lastControl && isOneOf(previous, U"QqTt");
            const QPointF c = reflect ? 2 * current - *lastControl : current;
            quadTo(c, p);
            // The computed control is kept, so a chain of T commands goes on mirroring from one to
            // the next.
            lastControl = c;
            break;
        }
        case U'A':
        case U'a':
            arc(relative);
            lastControl.reset();
            break;
        case U'Z':
        case U'z':
            path.closeSubpath();
            // Closing returns to the subpath's start, and a relative command after Z is measured
            // from there.
            current = start;
            lastControl.reset();
            break;
        default:
            // Not a command we know: it takes the one token after it with it.
            ++index;
            break;
        }
    }

    static bool isOneOf(char32_t c, std::u32string_view set)
    {
        return set.find(c) != std::u32string_view::npos;
    }

    // Converts SVG's end-point form of an arc into a centre, a start angle and a sweep, then emits
    // cubics of at most a quarter turn. For the first arc of "1.circle", from (12, 3) to (12, 21)
    // with radius 9, the centre is (12, 12), the start angle -90° and the sweep +180°, so two
    // cubics meet at (21, 12).
    void arc(bool relative)
    {
        double rx = next();
        double ry = next();
        const double rotation = next();
        const bool largeArc = next() != 0;
        const bool sweep = next() != 0;
        const QPointF end = point(relative);
        // Without a radius or a distance there is no ellipse to solve for; this also keeps the
        // divisions by rx and ry below away from zero.
        if (rx == 0 || ry == 0 || end == current) {
            lineTo(end);
            return;
        }
        const double phi = rotation * std::numbers::pi / 180.0;
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        const double dx2 = (current.x() - end.x()) / 2;
        const double dy2 = (current.y() - end.y()) / 2;
        // Half the chord, turned into the ellipse's own axes, where the equations need no
        // rotation.
        const double x1p = cosPhi * dx2 + sinPhi * dy2;
        const double y1p = -sinPhi * dx2 + cosPhi * dy2;
        const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
        // Radii too short to span the chord are enlarged until they just do. With radius 5 and a
        // half chord of 10, lambda is 4, so both radii double to 10.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx;
        const double ry2 = ry * ry;
        const double denominator = rx2 * y1p * y1p + ry2 * x1p * x1p;
        double radicand = denominator > 0 ? (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / denominator : 0;
        // Rounding can leave a tiny negative value after the enlargement, and its root would be
        // NaN. Written as a negated test so that NaN becomes 0 as well.
        if (!(radicand > 0))
            radicand = 0;
        // Two ellipses pass through both end points; the sign picks the centre that fits the two
        // flags.
        const double coefficient = (largeArc == sweep ? -1.0 : 1.0) * std::sqrt(radicand);
        const double cxp = coefficient * (rx * y1p / ry);
        const double cyp = coefficient * (-ry * x1p / rx);
        const double cx = cosPhi * cxp - sinPhi * cyp + (current.x() + end.x()) / 2;
        const double cy = sinPhi * cxp + cosPhi * cyp + (current.y() + end.y()) / 2;

        // Signed angle from u to v. The clamp matters because rounding may push the cosine just
        // past 1, where acos gives NaN.
        const auto angle = [](double ux, double uy, double vx, double vy) {
            const double length = std::hypot(ux, uy) * std::hypot(vx, vy);
            double cosine = length > 0 ? (ux * vx + uy * vy) / length : 1.0;
            cosine = std::clamp(cosine, -1.0, 1.0);
            const double a = std::acos(cosine);
            return (ux * vy - uy * vx) < 0 ? -a : a;
        };
        const double ux = (x1p - cxp) / rx;
        const double uy = (y1p - cyp) / ry;
        const double vx = (-x1p - cxp) / rx;
        const double vy = (-y1p - cyp) / ry;
        const double theta1 = angle(1, 0, ux, uy);
        double delta = angle(ux, uy, vx, vy);
        // The angle comes back between -180° and 180°; a full turn is added or taken off to match
        // the sweep flag. Positive angles run clockwise on the y-down grid.
        if (!sweep && delta > 0)
            delta -= 2 * std::numbers::pi;
        else if (sweep && delta < 0)
            delta += 2 * std::numbers::pi;
        // Very large or tiny radii can overflow or underflow on the way here; a straight line
        // still brings the path to the right end point.
        if (!std::isfinite(theta1) || !std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
            lineTo(end);
            return;
        }

        // |delta| < 2π, so there are at most four segments.
        const int segments
            = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2))));
        const double step = delta / segments;
        // Handle length that makes a cubic follow an arc of `step` radians, relative to the
        // radius: about 0.5523 for a quarter turn. It takes the sign of `step`, so arcs in the
        // other direction need no special case.
        const double t = 4.0 / 3.0 * std::tan(step / 4);
        const auto on = [&](double th) {
            return QPointF(cx + rx * std::cos(th) * cosPhi - ry * std::sin(th) * sinPhi,
                cy + rx * std::cos(th) * sinPhi + ry * std::sin(th) * cosPhi);
        };
        const auto tangent = [&](double th) {
            return QPointF(-rx * std::sin(th) * cosPhi - ry * std::cos(th) * sinPhi,
                -rx * std::sin(th) * sinPhi + ry * std::cos(th) * cosPhi);
        };
        for (int k = 0; k < segments; ++k) {
            const double a0 = theta1 + k * step;
            const double a1 = a0 + step;
            const QPointF c1 = on(a0) + t * tangent(a0);
            // The last piece ends on the given point itself, so rounding in the trigonometry
            // cannot leave a gap before the next segment.
            const QPointF p1 = k == segments - 1 ? end : on(a1);
            const QPointF c2 = on(a1) - t * tangent(a1);
            cubicTo(c1, c2, p1);
        }
    }

    std::vector<Token> tokens;
    size_t index = 0;
    QPainterPath path;
    QPointF current { 0, 0 };
    QPointF start { 0, 0 };
    // Control point of the latest curve, absolute; commands that are not curves clear it.
    std::optional<QPointF> lastControl;
    // The command that further numbers continue, whereas `previous` is the one last carried out.
    char32_t command = U'M';
    char32_t previous = 0;
};

} // namespace

QStringList tokens(QStringView data)
{
    QStringList out;
    for (const Token& token : tokenize(data))
        out.append(token.text);
    return out;
}

QPainterPath painterPath(QStringView data)
{
    return Walker(tokenize(data)).run();
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and callers may hold on to it.
const QHash<QString, QString>& overrides()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("1.circle"),
            QStringLiteral("M12 3A9 9 0 1 1 12 21A9 9 0 1 1 12 3Z M9.5 10L12 8V16 M9.5 16H14.5") },
        { QStringLiteral("vantle.text-mask"),
            QStringLiteral(
                "M4 6H20 M4 18H18 M6 10H18Q19 10 19 11V13Q19 14 18 14H6Q5 14 5 13V11Q5 10 6 10Z M7 12H17") },
        { QStringLiteral("dot.squareshape.split.2x2"),
            QStringLiteral("M3 8V5Q3 3 5 3H8 M16 3H19Q21 3 21 5V8 M21 16V19Q21 21 19 21H16 M8 21H5Q3 21 3 "
                           "19V16 M12 7V17 M7 12H17") },
        { QStringLiteral("eye.slash"),
            QStringLiteral("M4 4L20 20 M3 12Q7 5 12 5Q18 5 21 12Q20 14 18 16 M3 12Q7 19 12 19Q14 19 16 18 "
                           "M10 10Q8 13 12 15") },
        { QStringLiteral("line.diagonal"), QStringLiteral("M5 19L19 5") },
        { QStringLiteral("list.number"),
            QStringLiteral(
                "M9 6H21 M9 12H21 M9 18H21 M3 5L5 4V8 M3 11Q5 9 5 12L3 14H5 M3 17H5L4 18Q6 18 5 20H3") },
        { QStringLiteral("macwindow"),
            QStringLiteral(
                "M3 8H21 M5 4H19Q21 4 21 6V18Q21 20 19 20H5Q3 20 3 18V6Q3 4 5 4Z M6 6H6.1 M9 6H9.1") },
        { QStringLiteral("mosaic"),
            QStringLiteral(
                "M4 4H9V9H4Z M15 4H20V9H15Z M9.5 9.5H14.5V14.5H9.5Z M4 15H9V20H4Z M15 15H20V20H15Z") },
        { QStringLiteral("pencil.tip"),
            QStringLiteral("M4 20L5 14L15 4Q16 3 17 4L20 7Q21 8 20 9L10 19Z M13 6L18 11 M5 14L10 19") },
        { QStringLiteral("pin.square"),
            QStringLiteral("M3 8V5Q3 3 5 3H19Q21 3 21 5V19Q21 21 19 21H5Q3 21 3 19V16 M9 8H16 M10 8V11L8 "
                           "14H15L14 11V8 M12 14V17") },
        { QStringLiteral("rectangle.center.inset.filled"),
            QStringLiteral("M5 4H19Q21 4 21 6V18Q21 20 19 20H5Q3 20 3 18V6Q3 4 5 4Z M8 8H16V16H8Z M5.5 16L8 "
                           "18 M5.5 13L8 15 M16 9L18.5 11 M16 12L18.5 14") },
        { QStringLiteral("rectangle.dashed"),
            QStringLiteral(
                "M3 8V5Q3 3 5 3H8 M16 3H19Q21 3 21 5V8 M21 16V19Q21 21 19 21H16 M8 21H5Q3 21 3 19V16") },
        { QStringLiteral("text.viewfinder"),
            QStringLiteral("M3 8V4Q3 3 4 3H8 M16 21H20Q21 21 21 20V16 M7 8H17 M7 12H15 M7 16H17") },
    };
    return table;
}

} // namespace SVGPath
