#include "KivOCR/TextLayout/TextLayout.h"

#include "KivOCR/OCRText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TextLayout {

namespace TextLayoutLocal {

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
        const qsizetype oldest = std::max<qsizetype>(0, building.size() - 3);
        for (qsizetype i = building.size() - 1; i >= oldest; --i) {
            Building& candidate = building[i];
            bool overlapsPiece = false;
            for (const RecognizedLine& segment : candidate.row) {
                const QRectF& s = segment.rect;
                const double overlap = std::min(s.right(), l.right()) - std::max(s.left(), l.left());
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
    const double h = std::max(median(heights), 1.0);
    if (rows.size() == 1)
        return { rows };
    QList<double> differences;
    for (qsizetype i = 1; i < rows.size(); ++i)
        differences.append(boxes.at(i).top() - boxes.at(i - 1).top());
    const double p = std::max(median(differences), h);

    QList<Block> result { Block { rows.first() } };
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const double pitch = boxes.at(i).top() - boxes.at(i - 1).top();
        const double gap = boxes.at(i).top() - boxes.at(i - 1).bottom();
        if (pitch > 1.5 * p && gap > 0.6 * h)
            result.append(Block { rows.at(i) });
        else
            result.last().append(rows.at(i));
    }
    return result;
}

bool shouldJoin(const Row& previous, const Row& current, double widestWidth)
{
    if (previous.size() != 1 || current.size() != 1)
        return false;
    QString last = OCRText::trimBlanks(previous.first().text);
    while (!last.isEmpty() && isClosingMark(last.back()))
        last.chop(1);
    if (!last.isEmpty() && isSentenceTerminator(last.back()))
        return false;
    if (!(rowBox(previous).width() > 0.7 * widestWidth))
        return false;
    if (bulletPattern().match(current.first().text).hasMatch())
        return false;
    return true;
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
            const long long indent = roundHalfAway((row.first().rect.left() - m) / w);
            if (indent >= 1)
                line += QString(indent, QLatin1Char(' '));
            line += OCRText::trimBlanks(row.first().text);
            for (qsizetype i = 1; i < row.size(); ++i) {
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
    if (keepLayout)
        return keepLayoutText(all, rows);

    QStringList blockTexts;
    for (const Block& block : all) {
        double widest = 0;
        for (const Row& row : block)
            widest = std::max(widest, rowBox(row).width());
        QStringList output;
        for (qsizetype i = 0; i < block.size(); ++i) {
            const QString piece = rowText(block.at(i));
            if (joinLines && i > 0 && !output.isEmpty() && shouldJoin(block.at(i - 1), block.at(i), widest)) {
                QString& last = output.last();
                if (last.endsWith(QLatin1Char('-')) && !piece.isEmpty() && piece.at(0).isLower()) {
                    last.chop(1);
                    last += piece;
                } else {
                    last += QLatin1Char(' ') + piece;
                }
            } else {
                output << piece;
            }
        }
        blockTexts << output.join(QLatin1Char('\n'));
    }
    return blockTexts.join(joinLines ? QStringLiteral("\n\n") : QStringLiteral("\n"));
}

} // namespace TextLayout
