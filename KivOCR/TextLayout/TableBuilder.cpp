// Table detection and building over the rows of the text layout.
#include "KivOCR/TextLayout/TextLayout.h"

#include "KivOCR/OCRText.h"

#include <cmath>

namespace TextLayout {

namespace TableBuilderLocal {

// Gives the shared width in pixels, or a value of -10000 or less when there is none, so overlap
// beats nearness and the nearer centre wins otherwise. A box at 100 to 150 against a column at 200
// to 300 scores -10000 - |250 - 125| = -10125. Edges that only touch do not overlap.
double score(const QRectF& box, const Column& column)
{
    const double overlap = std::min(box.right(), column.upper) - std::max(box.left(), column.lower);
    if (overlap > 0)
        return overlap;
    return -10000.0 - std::abs((column.lower + column.upper) / 2.0 - box.center().x());
}

// A segment with word boxes that overlaps two or more columns, held back until the row's other
// segments are placed.
struct Straddler {
    RecognizedLine segment;
    QList<int> hits;
};

} // namespace TableBuilderLocal

// Joins the extents of the k-th segment over the given rows, each of which must have more than k
// segments.
Column columnSpan(int k, const Rows& widestRows)
{
    Column column;
    bool first = true;
    for (const Row& row : widestRows) {
        const QRectF& box = row.at(k).rect;
        column.lower = first ? box.left() : std::min(column.lower, box.left());
        column.upper = first ? box.right() : std::max(column.upper, box.right());
        first = false;
    }
    return column;
}

// An empty candidate list means all columns. On a tie the earlier candidate stays; with no columns
// at all the index is -1.
ColumnScore bestColumn(const QRectF& box, const QList<int>& candidates, const QList<Column>& columns)
{
    QList<int> indices = candidates;
    if (indices.isEmpty()) {
        for (int i = 0; i < columns.size(); ++i)
            indices.append(i);
    }
    ColumnScore best { -1, 0 };
    for (const int index : indices) {
        const double value = TableBuilderLocal::score(box, columns.at(index));
        if (best.index < 0 || value > best.score)
            best = { index, value };
    }
    return best;
}

void appendCell(int c, const QString& text, QStringList& cells)
{
    const QString trimmed = OCRText::trimBlanks(text);
    if (cells[c].isEmpty())
        cells[c] = trimmed;
    else
        cells[c] += QLatin1Char(' ') + trimmed;
}

// The rows with the most segments define the columns, and every row's segments are then assigned
// by horizontal position. There is no table when no row has two segments; strict also refuses one
// whose segments fit the columns badly.
std::optional<OCRTable> buildTable(const Rows& rows, bool strict)
{
    qsizetype n = 0;
    for (const Row& row : rows)
        n = std::max(n, row.size());
    if (n < 2)
        return std::nullopt;
    Rows widest;
    for (const Row& row : rows) {
        if (row.size() == n)
            widest.append(row);
    }
    QList<Column> columns;
    for (int k = 0; k < n; ++k)
        columns.append(columnSpan(k, widest));
    for (qsizetype k = 1; k < n; ++k) {
        // Neighbours that overlap are cut at the middle of the overlap: 0 to 110 and 100 to 200
        // become 0 to 105 and 105 to 200.
        if (columns[k].lower < columns[k - 1].upper) {
            const double middle = (columns[k].lower + columns[k - 1].upper) / 2.0;
            columns[k].lower = middle;
            columns[k - 1].upper = middle;
        }
    }

    int placed = 0;
    int fitted = 0;
    QList<QStringList> cellsRows;
    for (const Row& row : rows) {
        QStringList cells(n);
        QList<TableBuilderLocal::Straddler> straddlers;
        for (const RecognizedLine& segment : row) {
            QList<int> hits;
            for (int c = 0; c < n; ++c) {
                if (TableBuilderLocal::score(segment.rect, columns.at(c)) > 0)
                    hits.append(c);
            }
            if (hits.size() >= 2 && segment.words && segment.words->size() >= 2) {
                straddlers.append({ segment, hits });
                continue;
            }
            const ColumnScore best = bestColumn(segment.rect, {}, columns);
            if (best.score > 0)
                ++fitted;
            ++placed;
            appendCell(best.index, segment.text, cells);
        }
        // A straddler counts once, split or not, so fitted can never exceed placed.
        placed += static_cast<int>(straddlers.size());
        for (const TableBuilderLocal::Straddler& straddler : straddlers) {
            QList<int> candidates;
            // The words may also fall one column beyond those the segment overlaps, within the
            // table: hits 1 and 2 of five columns allow 0 to 3.
            const int from = std::max(straddler.hits.first() - 1, 0);
            const int to = std::min(straddler.hits.last() + 1, static_cast<int>(n) - 1);
            for (int c = from; c <= to; ++c)
                candidates.append(c);
            QList<int> wordColumns;
            for (const RecognizedLine& word : *straddler.segment.words)
                wordColumns.append(bestColumn(word.rect, candidates, columns).index);
            QList<int> distinct;
            for (const int c : wordColumns) {
                if (!distinct.contains(c))
                    distinct.append(c);
            }
            bool allEmpty = true;
            for (const int c : distinct)
                allEmpty = allEmpty && cells.at(c).isEmpty();
            // The segment is split only if its words reach two or more columns and those cells are
            // all still empty, which is why the plain segments go first. Otherwise it goes whole
            // into its best column and may join text already there.
            if (distinct.size() >= 2 && allEmpty) {
                for (qsizetype i = 0; i < wordColumns.size(); ++i)
                    appendCell(wordColumns.at(i), straddler.segment.words->at(i).text, cells);
                ++fitted;
            } else {
                const ColumnScore best = bestColumn(straddler.segment.rect, {}, columns);
                if (best.score > 0)
                    ++fitted;
                appendCell(best.index, straddler.segment.text, cells);
            }
        }
        cellsRows.append(cells);
    }
    // Seven fitted segments of ten are enough, six are not. The max avoids dividing by zero when
    // nothing was placed.
    if (strict && static_cast<double>(fitted) / std::max(placed, 1) < 0.7)
        return std::nullopt;
    repairColumns(cellsRows);

    OCRTable table;
    table.rows = cellsRows;
    std::optional<QRectF> all;
    for (const Row& row : rows) {
        if (row.isEmpty())
            continue;
        const QRectF box = rowBox(row);
        all = OCRText::unite(all, box);
        table.rowSpans.append({ box.top(), box.bottom() });
    }
    table.rect = all.value_or(QRectF());
    // The cuts above can push a narrow column's lower edge past its upper one: 20 to 30 beside 0
    // to 100 becomes 60 to 30, which is stored as 60 to 60.
    for (const Column& column : columns)
        table.columnSpans.append({ column.lower, std::max(column.lower, column.upper) });
    return table;
}

// Finds the longest run of neighbouring rows with two or more segments and builds only that part.
// Row sizes 2, 3, 1, 2, 2, 2 select the last three rows; of equally long runs the first is kept.
std::optional<OCRTable> detectTable(const QList<RecognizedLine>& input)
{
    const Rows rows = lines(input);
    qsizetype bestStart = 0;
    qsizetype bestLength = 0;
    qsizetype runStart = 0;
    qsizetype runLength = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).size() >= 2) {
            if (runLength == 0)
                runStart = i;
            ++runLength;
            if (runLength > bestLength) {
                bestLength = runLength;
                bestStart = runStart;
            }
        } else {
            runLength = 0;
        }
    }
    if (bestLength < 2)
        return std::nullopt;
    return buildTable(rows.mid(bestStart, bestLength), true);
}

// Gives a table for any input. When buildTable finds no second column, each row keeps its segments
// as cells and the column and row spans stay empty; empty input gives no rows and a null
// rectangle.
OCRTable forceTable(const QList<RecognizedLine>& input)
{
    const Rows rows = lines(input);
    if (std::optional<OCRTable> table = buildTable(rows, false))
        return *table;
    OCRTable fallback;
    std::optional<QRectF> all;
    for (const Row& row : rows) {
        QStringList cells;
        for (const RecognizedLine& segment : row) {
            cells << segment.text;
            all = OCRText::unite(all, segment.rect);
        }
        fallback.rows.append(cells);
    }
    fallback.rect = all.value_or(QRectF());
    return fallback;
}

} // namespace TextLayout
