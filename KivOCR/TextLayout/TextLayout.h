#pragma once

#include "KivKit/Shot/RecognizedLine.h"
#include "KivOCR/TextLayout/OCRTable.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// Turns the loose lines recognised in one image into rows, paragraphs, text and tables. Pure
// functions: callable from any thread.
namespace TextLayout {

using Row = QList<RecognizedLine>;
using Rows = QList<Row>;
using Block = Rows;

// Groups lines into visual rows: rows top to bottom, pieces left to right; blank lines dropped.
Rows lines(const QList<RecognizedLine>& input);
// Cuts non-empty rows into paragraphs where the spacing opens up.
QList<Block> blocks(const Rows& rows);
// The text of all lines: flowing (joined paragraphs when joinLines) or with its layout kept.
QString text(const QList<RecognizedLine>& input, bool joinLines, bool keepLayout);
QString keepLayoutText(const QList<Block>& blocks, const Rows& rows);
// The shape of one block, for the join rule: its edges, its widest row, and whether it reads as
// prose (at least half of its rows but the last run on to the right edge, as wrapped lines do;
// the rows of a list or a form end where their text ends).
struct BlockShape {
    double left = 0;
    double right = 0;
    double widest = 0;
    bool prose = false;
    // Three rows or more, each but the last broken at the right edge: one paragraph wrapped
    // throughout, whose lines may start with a name or a place.
    bool wrapped = false;
};
BlockShape blockShape(const Block& block);
// Whether the `current` row continues the wrapped `previous` row of a block of this shape: the
// block is prose; the previous row was really broken (it runs on to the block's right edge, so
// that the current row's first word did not fit, and ends in no sentence or field punctuation);
// the current row carries on (lower-case start, unless the break is hyphenated or the block is
// wrapped throughout; same indent, same size, no list marker). `previousOpensLine` tells that the previous
// row starts an output line, where a first-line indent is allowed.
bool shouldJoin(const Row& previous, const Row& current, const BlockShape& block, bool previousOpensLine);
// The element at n / 2 of the sorted values (the upper middle one); 0 for none.
double median(QList<double> values);
// The union of a row's pieces.
QRectF rowBox(const Row& row);

// Tables -----------------------------------------------------------------------------------------

// Finds a table among the rows, strictly; none when there is none.
std::optional<OCRTable> detectTable(const QList<RecognizedLine>& input);
// Always a table: built loosely, or one cell per piece when no row has two pieces.
OCRTable forceTable(const QList<RecognizedLine>& input);
std::optional<OCRTable> buildTable(const Rows& rows, bool strict);

struct Column {
    double lower = 0;
    double upper = 0;
};
// The extent of column k over the widest rows (those with exactly `count` pieces).
Column columnSpan(int k, const Rows& widestRows);
struct ColumnScore {
    int index = 0;
    double score = 0;
};
// The best column for a box among the candidates (all columns when empty); the first wins ties.
ColumnScore bestColumn(const QRectF& box, const QList<int>& candidates, const QList<Column>& columns);
// Appends a trimmed text to cell c, after one space when the cell holds something.
void appendCell(int c, const QString& text, QStringList& cells);
// Repairs whole columns of a freshly built table (spaced thousands, misread leading slashes);
// the first row is a header and stays as it is.
void repairColumns(QList<QStringList>& rows);

} // namespace TextLayout
