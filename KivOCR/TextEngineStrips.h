#pragma once

#include "KivOCR/InkRows.h"
#include "KivOCR/TesseractReader.h"
#include "KivOCR/TextObservation.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The reading of one strip of a band, and what the band's reading needs to cut its strips alike.
namespace TextEngine::TextEngineStrips {

// Text is read best with lines about this tall; smaller text is enlarged at the accurate level.
constexpr double accurateLineHeight = 40.0;
constexpr double maxScale = 3.0;
// A strip as a grab reads it is enlarged at most to this many pixels.
constexpr double wholeStripPixels = 40'000'000;

// The runs of `runs` that begin inside `cut`.
QList<InkRows::Run> runsIn(const InkRows::Run& cut, const QList<InkRows::Run>& runs);

// How much a strip of `width` × `height` pixels whose lines are `own` is enlarged, at most so far
// that it holds `pixelLimit` pixels.
double stripScale(const QList<InkRows::Run>& own, int width, int height, bool fast, double pixelLimit);

// Reads one strip of a band at `scaleAt` (else as its lines ask); none when no engine could run or
// `stop` ended the reading. `blankSidesOff`: pictures were painted out beside the strip, whose
// blank sides are left out of the reading.
std::optional<QList<TextObservation>> readStrip(const QImage& band, const InkRows::Run& cut,
    const QList<InkRows::Run>& runs, bool fast, const QString& languages, const QRectF& tile,
    std::optional<double> scaleAt = std::nullopt, bool blankSidesOff = false,
    const TesseractReader::Stop& stop = {});

// Drops what is no text but a shape read as a sign: a piece without a letter or a digit that stands
// more than twice as tall as the lines around it (a scroll bar's thumb read as "|", a divider read
// as "—"). Left in, it would join the lines beside it into one row.
void dropTallMarks(QList<TextObservation>& lines);

} // namespace TextEngine::TextEngineStrips
