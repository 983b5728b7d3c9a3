#pragma once

#include "KivKit/Shot/RecognizedLine.h"
#include "KivOCR/TextLayout/OCRTable.h"
#include "KivOCR/TextObservation.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QThreadPool;

// The one way into text recognition: lines with their boxes in pixels of the given image, read
// band by band for tall images; language mapping; word and range boxes; warm-up; barcodes; the
// re-reading of empty table cells.
//
// Levels: the accurate level reads small text enlarged (so that its letters are about 30 px
// tall) and repairs key symbols; the fast level reads the image as it is. Both use the engine's
// page layout analysis.
//
// A result of none means recognition did not run (no language data, no engine, an image that
// cannot be read): callers must not report that as "no text".
namespace TextEngine {

using Observations = std::optional<QList<TextObservation>>;
using Lines = std::optional<QList<RecognizedLine>>;

// The recognition queue "app.olvenna.vantle.ocr".
QThreadPool& ocrQueue();

// Recognition on the queue; the completion runs on a worker thread.
void observations(const QImage& image, const QStringList& languages, bool fast,
    std::function<void(Observations)> completion);
void recognize(
    const QImage& image, const QStringList& languages, bool fast, std::function<void(Lines)> completion);
// The blocking work behind both; never on the main thread.
Observations performObservations(const QImage& image, const QStringList& languages, bool fast);
Lines recognizeNow(const QImage& image, const QStringList& languages, bool fast);

// Fast readings under way (the overlay's live text) end at the engine's next word with none;
// the ones begun later run as usual. For when a grab's own reading begins.
void stopFastReadings();

// Reading nobody waits for (the history's text index), at the accurate level: on a thread of its
// own at the lowest priority, one strip after the other on one engine, with pictures left out. It
// begins, and goes on before each strip, only once the user has paused (ForegroundWork::paused);
// while it waits it holds no engine. The completion runs on that thread.
void recognizeInBackground(
    const QImage& image, const QStringList& languages, std::function<void(Lines)> completion);
// The queue behind it, "app.olvenna.vantle.ocr.index": one thread.
QThreadPool& indexQueue();
// The blocking work behind it.
Observations performBackgroundObservations(const QImage& image, const QStringList& languages);
// An observation as a line with its words.
RecognizedLine line(const TextObservation& observation);
// The image as the recogniser reads it: 8-bit grey, transparent pixels as white paper.
QImage flattenedGrey(const QImage& image);

// The bands of an image of this size, from the top.
QList<QRect> tiles(const QSize& size);
// One language code in the recogniser's spelling ("vi" → "vi-VT", "en_GB" → "en-US").
QString normalizedLanguage(const QString& code);
// The codes the recogniser has data for, at a level; ["en-US"] when it has none.
QStringList supportedLanguages(bool fast);
// The recogniser's codes for the given codes, in order, without repeats; never empty.
QStringList recognitionLanguages(const QStringList& codes, bool fast);
// The recogniser's data names for recognition codes, joined by "+" ("vie+eng").
QString tesseractLanguages(const QStringList& recognitionCodes);
// Word boxes of one line: 2 to 16 words, all or none, none after a rewrite.
std::optional<QList<RecognizedLine>> words(const TextObservation& observation);
// Word boxes of one line however many words it has, or none after a rewrite.
std::optional<QList<RecognizedLine>> wordBoxes(const TextObservation& observation);
// The box of characters [lo, hi) of the observation's text (user-perceived characters).
QRectF rangeBox(const TextObservation& observation, int lo, int hi);
// Schedules the launch's warm-up of the recogniser unless one was scheduled in the last 20 s.
void prewarm(const QStringList& languages);
// A text grab begins: schedules the start of the engines its reading will use, so that they are
// ready when the user has selected.
void prepareForGrab(const QStringList& languages);
enum class WarmFor {
    // One engine, ended after its reading: the recogniser's code is loaded and its data read
    // once, and no engine stays.
    launch,
    // Every engine a grab reads its strips on.
    grab,
};
// Blocking: starts the engines a recognition with these languages reads on, each after one
// reading of the sample, and the key-symbol templates. Never on the main thread. Like every
// engine, a grab's go after an idle time.
void warmUp(const QStringList& languages, const QImage& sample, WarmFor purpose = WarmFor::grab);
// Lets go at once of the engines but the one used last, off the calling thread: shots wait for
// the index, which reads them on one engine at a time.
void releaseSpareEngines();
// The background reading has nothing left (the index's queue is empty): the engines it read on,
// their working memory grown by whole screens, go at once, off the calling thread.
void backgroundReadingDone();

// Barcode and QR payloads in reading order, without repeats.
void barcodes(const QImage& image, std::function<void(QStringList)> completion);
QStringList performBarcodes(const QImage& image);
// The same codes with the box each was found in (pixels of the image); blocking.
struct Barcode {
    QString payload;
    QRectF box;
};
QList<Barcode> readBarcodes(const QImage& image);
// The lines left when the ones that lie on a code are taken out: a code's modules read as text
// are invented words.
QList<RecognizedLine> withoutCodes(const QList<RecognizedLine>& lines, const QList<Barcode>& codes);

// Reads the empty cells of a table again from the image, one by one, enlarged.
OCRTable refillEmptyCells(const OCRTable& table, const QImage& image, const QStringList& languages);
struct EmptyCell {
    int row = 0;
    int column = 0;
    QRect rect;
};
// The cells refillEmptyCells would read (none when the table does not qualify).
QList<EmptyCell> emptyCells(const OCRTable& table, const QSize& imageSize);
// How one cell is read: its text, or none.
using CellReader = std::function<QString(const QImage& cellImage)>;
std::optional<QString> refillCell(const QImage& image, const QRect& cell, const CellReader& read);
std::optional<QRect> inkBox(const QImage& cell);
QImage repeatedImage(int count, int height, int width, const QImage& image);
bool isUsableCellText(const QString& text);

} // namespace TextEngine
