#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The one place that talks to Tesseract. Engines are expensive to start (models, dictionaries,
// some 25 MB each for Vietnamese and English) and handed to one worker at a time; every engine is
// released again after a short idle time, so that nothing of them stays through the quiet hours.
namespace TesseractReader {

struct Glyph {
    QString text;
    QRect box;
};
struct Word {
    QRect box;
    float confidence = 0; // 0…100
    QList<Glyph> glyphs;
};
struct Line {
    QRect box;
    QList<Word> words;
};
// Whether a word holds a letter or a digit (and so is text, not a sign).
bool hasLetterOrDigit(const Word& word);

enum class Layout {
    // Columns, blocks and lines found by the engine's page layout analysis.
    page,
    // The image holds one line of text.
    singleLine,
    // The image is one block of text: every line is read, however wide its gaps (table rows).
    block,
    // Text anywhere, in no particular order: what the other modes leave out.
    sparse,
};

// Tesseract's language codes with data installed ("eng", "vie"); empty when none is.
QStringList installedLanguages();
// Asked between words while an engine reads: true ends the reading.
using Stop = std::function<bool()>;
// Reads an 8-bit grey image with the languages joined by "+" ("vie+eng"). Boxes are in the
// pixels of the given image. None when no engine could start (missing data, bad image) or when
// `stop` ended the reading.
std::optional<QList<Line>> read(
    const QImage& grey, const QString& languages, Layout layout, const Stop& stop = {});
// The folder the language data is read from.
QString dataFolder();
// Points the reader at another data folder (tests); engines of the old one are dropped.
void setDataFolder(const QString& folder);
// Engines started so far and kept (for memory accounting and tests).
int idleEngineCount();
// Engines started since the process began, kept or not (a start costs a second or so).
int startedEngineCount();
// Engines a warm-up is starting right now.
int startingEngineCount();
// Releases at once every idle engine but the one used last, however recently used: work that
// reads on one engine at a time (the index) starts, and a warm-up's or a grab's extra engines
// would otherwise sit beside it until their idle time is over.
void releaseSpareEngines();
// Releases at once the idle engines the index has read on, for when it has nothing left to read:
// their working memory, grown by whole screens, would otherwise stay through the idle time. The
// engines a text grab or a warm-up started keep theirs.
void releaseIndexEngines();
// How long an engine may stay idle (20 s; tests shorten it).
void setIdleRelease(std::chrono::milliseconds after);
// Starts engines for the languages until `count` of them are idle and ready, each after one
// reading of `sample` (the first reading of an engine loads what its start left for later).
// Blocking; the engines start side by side. Like every engine, they are released after an idle
// time.
void prestart(const QString& languages, int count, const QImage& sample);
// Starts an engine for the languages, reads `sample` on it and ends it at once, the dictionaries
// with it unless another engine holds them: the recogniser's code is mapped and its data files
// have been read once, and no engine's tables stay resident. Blocking.
void startAndEnd(const QString& languages, const QImage& sample);

} // namespace TesseractReader
