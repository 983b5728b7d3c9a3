/*
 * Writes a table as Markdown, CSV or TSV. Each export starts from paddedRows, a copy with rows of
 * equal length and, on request, canonical numbers, so the stored cells stay as they were read. CSV
 * and TSV share one writer that flattens, formula-escapes and quotes the cells; Markdown flattens
 * them and escapes pipes.
 */
#include "KivOCR/TextLayout/OCRTable.h"

#include "KivKit/Shot/RecognizedLine.h"
#include "KivOCR/TextLayout/NumberNormalizer.h"

namespace OCRTableLocal {

QString flatten(QString cell)
{
    // The pair goes first, so that "\r\n" becomes one blank and not two.
    cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return cell;
}

QString quoted(QString cell)
{
    cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString separated(const QList<QStringList>& rows, QChar separator, bool quoteOnSeparator)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& raw : row) {
            // The formula test has to see the cell's own first character, so it runs before
            // quoting puts a quote mark there.
            QString cell = OCRTable::escapeFormula(flatten(raw));
            // TSV does not quote on its separator, because flatten has already turned tabs into
            // blanks. A quote mark in the cell still leads to quoting, with inner marks doubled.
            if (cell.contains(QLatin1Char('"')) || (quoteOnSeparator && cell.contains(separator)))
                cell = quoted(cell);
            cells << cell;
        }
        lines << cells.join(separator);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace OCRTableLocal

bool OCRTable::operator==(const OCRTable& other) const
{
    // QRectF's own == allows a small tolerance, hence the separate exact comparison.
    return rows == other.rows && rectsExactlyEqual(rect, other.rect) && columnSpans == other.columnSpans
        && rowSpans == other.rowSpans;
}

int OCRTable::columnCount() const
{
    qsizetype count = 0;
    for (const QStringList& row : rows)
        count = std::max(count, row.size());
    return static_cast<int>(count);
}

QList<QStringList> OCRTable::paddedRows(bool normalizeNumbers) const
{
    const int count = columnCount();
    QList<QStringList> padded = rows;
    for (QStringList& row : padded) {
        while (row.size() < count)
            row.append(QString());
        if (!normalizeNumbers)
            continue;
        for (QString& cell : row) {
            // Cells that are no number stay as they are; "1.234,5" becomes "1234.5". The header
            // row is treated like the others.
            if (const std::optional<QString> number = NumberNormalizer::normalize(cell))
                cell = *number;
        }
    }
    return padded;
}

QString OCRTable::markdown(bool normalizeNumbers) const
{
    const QList<QStringList> padded = paddedRows(normalizeNumbers);
    if (padded.isEmpty())
        return {};
    const auto line = [](const QStringList& row) {
        QStringList cells;
        // An unescaped pipe would end the cell and shift the rest of the row by a column.
        for (const QString& cell : row)
            cells << OCRTableLocal::flatten(cell).replace(QLatin1Char('|'), QStringLiteral("\\|"));
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    };
    QStringList lines { line(padded.first()) };
    QStringList separators;
    for (qsizetype i = 0; i < padded.first().size(); ++i)
        separators << QStringLiteral("---");
    lines << QStringLiteral("| ") + separators.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    for (qsizetype i = 1; i < padded.size(); ++i)
        lines << line(padded.at(i));
    return lines.join(QLatin1Char('\n'));
}

QString OCRTable::csv(bool normalizeNumbers) const
{
    return OCRTableLocal::separated(paddedRows(normalizeNumbers), QLatin1Char(','), true);
}

QString OCRTable::tsv(bool normalizeNumbers) const
{
    return OCRTableLocal::separated(paddedRows(normalizeNumbers), QLatin1Char('\t'), false);
}

QString OCRTable::exportText(const QString& format, bool normalizeNumbers) const
{
    if (format == QLatin1String("markdown"))
        return markdown(normalizeNumbers);
    if (format == QLatin1String("csv"))
        return csv(normalizeNumbers);
    return tsv(normalizeNumbers);
}

// Puts an apostrophe before a cell that a spreadsheet could take for a formula. A leading "-" is
// common in real numbers, so "-1.234,5" stays while "-A1" becomes "'-A1"; a leading "+" is always
// escaped, even in "+5".
QString OCRTable::escapeFormula(const QString& cell)
{
    if (cell.isEmpty())
        return cell;
    const QChar first = cell.at(0);
    if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('@'))
        return QLatin1Char('\'') + cell;
    if (first == QLatin1Char('-') && !NumberNormalizer::doubleValue(cell))
        return QLatin1Char('\'') + cell;
    return cell;
}
