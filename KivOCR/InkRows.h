#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

#include <utility>

// Where the ink of an 8-bit grey image lies, row by row: the runs of rows that hold ink (lines of
// text, rules, pictures), the strips a page is read in, and the ink a reading left without words.
namespace InkRows {

struct Run {
    int top = 0;
    int bottom = 0; // exclusive
    bool operator==(const Run&) const = default;
};

// The lines of ink: runs of rows holding ink, each with the marks that belong to it.
QList<Run> runs(const QImage& grey);
// Rows that hold ink, as runs of rows, as they come.
QList<Run> inkedRows(const QImage& grey);
// Joins each thin run that lies close above or below a line to that line (the nearer one): the
// dots under ệ and ạ and the marks over capitals stand apart from their letters by a blank row,
// and a strip cut there would read "Điện thoại" as "Điên thoai".
QList<Run> withMarks(QList<Run> rows);
// Cuts between runs so that each of `count` strips holds a similar share of ink rows; the strips
// cover the image's `height` without gaps.
QList<Run> strips(const QList<Run>& runs, int height, int count);
// Cuts `strip` into pieces of at most `most` rows at blank rows between `rows` (rows holding
// ink, as inkedRows gives them): in each piece at the widest blank gap of its lower half, or of
// all of it. A piece grows beyond `most` rather than cut through ink. The pieces cover the strip
// without gaps.
QList<Run> cutTall(const Run& strip, const QList<Run>& rows, int most);
// The rows of `strip` worth reading: from the first to the last of the runs that begin in it, with
// a margin of two line heights (at least 8 rows) where the strip has that many. The first and last
// strips reach the image's edges, and below the last line of a screen a third of it may be blank.
Run inkedPart(const Run& strip, const QList<Run>& runs);
// The columns [left, right) of the rows of `strip` that hold ink, by each row's own ground as
// inkedRows tells it; an empty range for none.
std::pair<int, int> inkedColumns(const QImage& grey, const Run& strip);
// The median height of the runs (the upper middle one; 0 for none).
double medianHeight(const QList<Run>& runs);

// The places that hold ink of text size but no word of a reading (`read`: the boxes of what was
// read, in the image's pixels), each with a margin that stays clear of the ink around it:
// - a run of text height with no word on it at all (a row the page analysis skipped), joined with
//   the skipped runs right above and below it;
// - in a run with words, a stretch of ink at least two characters wide that no word covers (a
//   column the analysis left out), joined with the same column of the neighbouring runs.
// Rules, pictures, lone icons and specks are not text and are left alone.
QList<QRect> unread(const QImage& grey, const QList<Run>& runs, const QList<QRectF>& read);

} // namespace InkRows
