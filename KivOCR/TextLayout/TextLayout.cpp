/*
 * Rebuilds readable text from recognised lines by comparing their boxes. The path runs through
 * text: lines gathers pieces into rows, blocks cuts the rows where the spacing opens, and then
 * either keepLayoutText sets the pieces on a character grid or blockShape and shouldJoin decide,
 * pair by pair, which rows flow together. The later steps rely on the order that lines produces,
 * since pitches, gaps and first words are read from neighbouring entries. The limits are mostly
 * ratios of measured heights, pitches and character widths, so they follow the scale of the image.
 */
#include "KivOCR/TextLayout/TextLayout.h"

#include "KivOCR/OCRText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TextLayout {

namespace TextLayoutLocal {

// Colon and semicolon count as well, so a label such as "Name:" closes its line and shouldJoin
// attaches nothing to it.
bool isSentenceTerminator(QChar c)
{
    static const QString terminators = QStringLiteral(".!?:;\u2026\u3002\uFF01\uFF1F");
    return terminators.contains(c);
}

bool isClosingMark(QChar c)
{
    static const QString marks = QStringLiteral("\"'\u201D\u2019)]");
    return marks.contains(c);
}

// Matches a bullet sign, a number of up to three digits or a single letter with "." or ")". The
// blank required after it keeps "3.5 kg" and "-5" from passing as list entries.
const QRegularExpression& bulletPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([-\u2022*\u2013\u2014\u00B7\u25AA\u25CF\u25CB\u25E6\u25BA\u2713]|\\d{1,3}[.)]|["
                       "a-zA-Z][.)])\\s"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString rowText(const Row& row)
{
    QStringList parts;
    parts.reserve(row.size());
    for (const RecognizedLine& segment : row)
        parts << OCRText::trimBlanks(segment.text);
    return parts.join(QLatin1Char(' '));
}

// The mean width of one character of a line's text.
double characterWidth(const RecognizedLine& line)
{
    // The floor of 1 keeps the division defined for a text that trims to nothing.
    return line.rect.width() / std::max(OCRText::characterCount(OCRText::trimBlanks(line.text)), 1);
}

// The width of a line's first word: its own box when the engine gave word boxes, else its share
// of the line.
double firstWordWidth(const RecognizedLine& line)
{
    if (line.words && !line.words->isEmpty())
        return line.words->first().rect.width();
    // Without word boxes the width is shared out evenly: for "hello world", 110 wide with 11
    // characters, each takes 10 and the first word 50.
    const QString text = OCRText::trimBlanks(line.text);
    qsizetype end = 0;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return characterWidth(line) * OCRText::characterCount(text.left(end));
}

// Whether a row ends so close to the block's right edge that the next row's first word would not
// have fitted after it: the mark of a line the text was wrapped at.
bool runsToEdge(const Row& row, const Row& next, double right)
{
    if (row.isEmpty() || next.isEmpty())
        return false;
    // With the edge at 500 and the row ending at 440 the room is 60. A next word 45 wide plus two
    // characters of 10 needs 65, so the row counts as wrapped.
    const double room = right - rowBox(row).right();
    return room <= firstWordWidth(next.first()) + 2 * characterWidth(row.last());
}

// Nearest integer, halves away from zero.
long long roundHalfAway(double value)
{
    return static_cast<long long>(std::round(value));
}

} // namespace TextLayoutLocal

using namespace TextLayoutLocal;

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QRectF rowBox(const Row& row)
{
    // Starting from none keeps a default rectangle at the origin out of the union; an empty row
    // yields a null rectangle.
    std::optional<QRectF> box;
    for (const RecognizedLine& segment : row)
        box = OCRText::unite(box, segment.rect);
    return box.value_or(QRectF());
}

Rows lines(const QList<RecognizedLine>& input)
{
    QList<RecognizedLine> kept;
    kept.reserve(input.size());
    for (const RecognizedLine& line : input) {
        if (!OCRText::trimBlanks(line.text).isEmpty())
            kept.append(line);
    }
    // Going down by centre means a line's row mates are among the latest rows opened, which is
    // what lets the search below stop after three.
    std::stable_sort(kept.begin(), kept.end(), [](const RecognizedLine& a, const RecognizedLine& b) {
        return a.rect.center().y() < b.rect.center().y();
    });

    struct Building {
        Row row;
        QRectF box;
    };
    QList<Building> building;
    for (const RecognizedLine& line : kept) {
        const QRectF& l = line.rect;
        bool placed = false;
        // Looks at the three newest rows, newest first: with five rows open, indexes 4, 3 and 2.
        // The clamp covers the start, when fewer exist.
        const qsizetype oldest = std::max<qsizetype>(0, building.size() - 3);
        for (qsizetype i = building.size() - 1; i >= oldest; --i) {
            Building& candidate = building[i];
            bool overlapsPiece = false;
            for (const RecognizedLine& segment : candidate.row) {
                const QRectF& s = segment.rect;
                const double overlap = std::min(s.right(), l.right()) - std::max(s.left(), l.left());
                // Two pieces sharing more than half of the narrower one's width lie above each
                // other, not side by side, so the line may not enter this row even if the heights
                // overlap.
                if (overlap > 0.5 * std::min(s.width(), l.width())) {
                    overlapsPiece = true;
                    break;
                }
            }
            if (overlapsPiece)
                continue;
            const double vertical
                = std::min(candidate.box.bottom(), l.bottom()) - std::max(candidate.box.top(), l.top());
            if (vertical > 0.5 * std::min(candidate.box.height(), l.height())) {
                candidate.row.append(line);
                candidate.box = OCRText::unite(candidate.box, l);
                placed = true;
                break;
            }
        }
        if (!placed)
            building.append({ Row { line }, l });
    }
    // Rows were opened in order of centres, which can differ from the order of tops when heights
    // differ; blocks takes pitches from top to top and needs the latter.
    std::stable_sort(building.begin(), building.end(),
        [](const Building& a, const Building& b) { return a.box.top() < b.box.top(); });
    Rows rows;
    rows.reserve(building.size());
    for (Building& entry : building) {
        std::stable_sort(entry.row.begin(), entry.row.end(),
            [](const RecognizedLine& a, const RecognizedLine& b) { return a.rect.left() < b.rect.left(); });
        rows.append(std::move(entry.row));
    }
    return rows;
}

QList<Block> blocks(const Rows& rows)
{
    if (rows.isEmpty())
        return {};
    QList<QRectF> boxes;
    QList<double> heights;
    for (const Row& row : rows) {
        boxes.append(rowBox(row));
        for (const RecognizedLine& segment : row)
            heights.append(segment.rect.height());
    }
    // The median keeps one large heading from setting the scale, and the floor of 1 keeps the
    // limits below above zero for flat boxes.
    const double h = std::max(median(heights), 1.0);
    if (rows.size() == 1)
        return { rows };
    QList<double> differences;
    for (qsizetype i = 1; i < rows.size(); ++i)
        differences.append(boxes.at(i).top() - boxes.at(i - 1).top());
    // The usual distance from top to top, never less than the usual height. With two rows the only
    // pitch is its own median, so they stay in one block.
    const double p = std::max(median(differences), h);

    QList<Block> result { Block { rows.first() } };
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const double pitch = boxes.at(i).top() - boxes.at(i - 1).top();
        const double gap = boxes.at(i).top() - boxes.at(i - 1).bottom();
        // Both limits must be passed. With h 20 and p 30, a pitch of 50 after a row 20 high leaves
        // a gap of 30 and cuts (50 > 45, 30 > 12); a tall row can raise the pitch alone, and then
        // the small gap prevents the cut.
        if (pitch > 1.5 * p && gap > 0.6 * h)
            result.append(Block { rows.at(i) });
        else
            result.last().append(rows.at(i));
    }
    return result;
}

BlockShape blockShape(const Block& block)
{
    BlockShape shape;
    bool first = true;
    for (const Row& row : block) {
        const QRectF box = rowBox(row);
        shape.left = first ? box.left() : std::min(shape.left, box.left());
        shape.right = first ? box.right() : std::max(shape.right, box.right());
        shape.widest = std::max(shape.widest, box.width());
        first = false;
    }
    // The last row has no successor to test, so the count runs to size - 1 at most: five rows are
    // prose from two broken ones on, and wrapped only with all four.
    qsizetype broken = 0;
    for (qsizetype i = 0; i + 1 < block.size(); ++i) {
        if (runsToEdge(block.at(i), block.at(i + 1), shape.right))
            ++broken;
    }
    shape.prose = 2 * broken >= block.size() - 1;
    shape.wrapped = block.size() >= 3 && broken == block.size() - 1;
    return shape;
}

bool shouldJoin(const Row& previous, const Row& current, const BlockShape& block, bool previousOpensLine)
{
    if (!block.prose || previous.size() != 1 || current.size() != 1)
        return false;
    const RecognizedLine& before = previous.first();
    const RecognizedLine& after = current.first();
    QString last = OCRText::trimBlanks(before.text);
    // Closing quotes and brackets are peeled off first, so that a sentence ending in a full stop
    // and a quote is still seen to end.
    while (!last.isEmpty() && isClosingMark(last.back()))
        last.chop(1);
    if (!last.isEmpty() && isSentenceTerminator(last.back()))
        return false;
    // A row must fill more than 70% of the widest one to count as broken by wrapping: with a
    // widest row of 600, one of 420 or less ends where its text ends.
    if (!(before.rect.width() > 0.7 * block.widest))
        return false;
    if (bulletPattern().match(after.text).hasMatch())
        return false;
    const QString next = OCRText::trimBlanks(after.text);
    // Must come before next.front() below, which is undefined on an empty string.
    if (next.isEmpty())
        return false;
    // A hyphen at the end marks the break itself; otherwise a continuation starts in lower case
    // (a form's next field, a list's next entry and a new sentence do not), or in a paragraph whose
    // every line runs to the right edge, in any case: it starts with a name or a place.
    const bool hyphenated = OCRText::trimBlanks(before.text).endsWith(QLatin1Char('-'));
    if (!hyphenated && !next.front().isLower() && !block.wrapped)
        return false;
    if (!runsToEdge(previous, current, block.right))
        return false;
    const double charWidth = characterWidth(before);
    // With characters 8 wide and a row 24 high, the left edges may differ by 16, the larger of 16
    // and 12.
    const double tolerance = std::max(2 * charWidth, 0.5 * before.rect.height());
    const double shift = after.rect.left() - before.rect.left();
    // A negative shift means the current row starts further left, as the second row of an indented
    // paragraph does. Up to 8 character widths are accepted there; a shift to the right gets no
    // such allowance.
    const bool firstLineIndent = previousOpensLine && -shift <= 8 * charWidth;
    if (shift > tolerance || (-shift > tolerance && !firstLineIndent))
        return false;
    const double small = std::min(before.rect.height(), after.rect.height());
    const double large = std::max(before.rect.height(), after.rect.height());
    // Heights of 14 and 20 give 0.7 and pass, 12 and 20 give 0.6 and do not, which keeps a heading
    // apart from body text. Testing large first avoids a division by zero.
    return large > 0 && small / large >= 0.65;
}

QString keepLayoutText(const QList<Block>& blocks, const Rows& rows)
{
    QList<double> widths;
    std::optional<double> margin;
    for (const Row& row : rows) {
        for (const RecognizedLine& segment : row) {
            const int count = std::max(OCRText::characterCount(segment.text), 1);
            widths.append(segment.rect.width() / count);
            margin = margin ? std::min(*margin, segment.rect.left()) : segment.rect.left();
        }
    }
    // One cell width and one left margin serve the whole image, so that pieces in different blocks
    // stay aligned with each other.
    const double w = std::max(median(widths), 1.0);
    const double m = margin.value_or(0);

    QStringList blockTexts;
    for (const Block& block : blocks) {
        QStringList lineTexts;
        for (const Row& row : block) {
            QString line;
            if (row.isEmpty()) {
                lineTexts << line;
                continue;
            }
            // A row starting at 130 with the margin at 50 and cells 10 wide gets 8 spaces.
            const long long indent = roundHalfAway((row.first().rect.left() - m) / w);
            if (indent >= 1)
                line += QString(indent, QLatin1Char(' '));
            line += OCRText::trimBlanks(row.first().text);
            for (qsizetype i = 1; i < row.size(); ++i) {
                // The gap runs from the right edge of the previous piece. Overlapping pieces give
                // a negative number, and like anything below 2 it becomes one space, so the texts
                // never touch.
                const long long gap = roundHalfAway((row.at(i).rect.left() - row.at(i - 1).rect.right()) / w);
                line += gap >= 2 ? QString(gap, QLatin1Char(' ')) : QStringLiteral(" ");
                line += OCRText::trimBlanks(row.at(i).text);
            }
            lineTexts << line;
        }
        blockTexts << lineTexts.join(QLatin1Char('\n'));
    }
    return blockTexts.join(QStringLiteral("\n\n"));
}

QString text(const QList<RecognizedLine>& input, bool joinLines, bool keepLayout)
{
    const Rows rows = lines(input);
    if (rows.isEmpty())
        return {};
    const QList<Block> all = blocks(rows);
    // The kept layout takes precedence: joinLines has no effect once keepLayout is set.
    if (keepLayout)
        return keepLayoutText(all, rows);

    QStringList blockTexts;
    for (const Block& block : all) {
        const BlockShape shape = blockShape(block);
        QStringList output;
        bool previousOpensLine = true;
        for (qsizetype i = 0; i < block.size(); ++i) {
            const QString piece = rowText(block.at(i));
            if (joinLines && i > 0 && !output.isEmpty()
                && shouldJoin(block.at(i - 1), block.at(i), shape, previousOpensLine)) {
                // The indent allowance thus holds only between the first and second row of an
                // output line; from the third row on, the left edges must agree within the
                // tolerance.
                previousOpensLine = false;
                QString& last = output.last();
                // A lower-case start marks a word split by the break, so "recog-" and "nition"
                // become "recognition".
                if (last.endsWith(QLatin1Char('-')) && !piece.isEmpty() && piece.at(0).isLower()) {
                    last.chop(1);
                    last += piece;
                } else {
                    last += QLatin1Char(' ') + piece;
                }
            } else {
                output << piece;
                previousOpensLine = true;
            }
        }
        blockTexts << output.join(QLatin1Char('\n'));
    }
    // The blank line between blocks appears only in flowing text; otherwise each row is simply one
    // line and the cuts leave no trace.
    return blockTexts.join(joinLines ? QStringLiteral("\n\n") : QStringLiteral("\n"));
}

} // namespace TextLayout
