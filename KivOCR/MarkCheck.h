#pragma once

#include "KivOCR/TesseractReader.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <functional>
#include <optional>

// A reading has to account for the ink it was read from: a letter read without marks whose box
// reaches above the line's capitals or below its baseline ("6" for "Ổ", "u" for "ụ", "p" for the
// "ệp" of "Tệp") left a mark unread. Such a line is read again at other enlargements, which the
// engine reads differently, and the reading that leaves the least ink unexplained is kept.
// Callable from any thread.
namespace MarkCheck {

// The glyphs of a line read as plain letters or digits whose box reaches where their letter's
// shape does not, over a mark that a blank row parts from the rest of the glyph in `image` (the
// pixels the line was read in; a null image takes the boxes at their word).
int unexplained(const TesseractReader::Line& line, const QImage& image);

// Reads `area` (pixels of the strip as it was before enlarging) enlarged by `scale`; lines in the
// pixels of that enlarged area; none when no engine could run.
using AreaReader
    = std::function<std::optional<QList<TesseractReader::Line>>(const QRect& area, double scale)>;
// Reads again, at other enlargements, each line of `lines` (read from `image`, a strip enlarged by
// `scale`) that leaves ink unexplained; a better reading takes its place, with boxes in the pixels
// of the first reading. False when no engine could run.
bool reread(QList<TesseractReader::Line>& lines, const QImage& image, double scale, const AreaReader& read);

} // namespace MarkCheck
