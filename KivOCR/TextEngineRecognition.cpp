// Recognition of one image: bands for tall images, strips read in parallel, Tesseract's lines
// cut at wide word gaps into the pieces the layout and table code expect, and a second reading of
// the ink of text the page analysis left without words.
#include "KivOCR/TextEngine.h"

#include "KivKit/Runtime/ForegroundWork.h"
#include "KivOCR/BulletMarks.h"
#include "KivOCR/FastReadings.h"
#include "KivOCR/InkRows.h"
#include "KivOCR/KeySymbolFix.h"
#include "KivOCR/MarkCheck.h"
#include "KivOCR/MonospaceLetters.h"
#include "KivOCR/OCRText.h"
#include "KivOCR/PictureCells.h"
#include "KivOCR/SmallCapitals.h"
#include "KivOCR/TesseractReader.h"
#include "KivOCR/TextLayout/TextLayout.h"
#include "KivOCR/WordGaps.h"
#include "Platform/Log.h"
#include "Platform/MemoryRelief.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <cmath>

namespace TextEngine {

namespace TextEngineRecognitionLocal {

// Larger images are refused rather than read for minutes (or not at all).
constexpr int maxSide = 32000;
constexpr qint64 maxPixels = 200'000'000;
// Text is read best with lines about this tall; smaller text is enlarged at the accurate level.
constexpr double accurateLineHeight = 40.0;
constexpr double maxScale = 3.0;
// Words read with less confidence than this (of 100) may be shapes taken for letters: the modules
// of a QR code, icons, the grain of a photo, where every word of the line reads that low. In a
// line of text, one with a word read above it, a word with a letter or a digit is kept however
// unsure its reading: a file name at a wide gap or a line's first word reads low, and leaving it
// out loses text the user sees.
constexpr float wordConfidenceFloor = 50;
// Strips enlarged beyond about this many pixels are cut again: the engine's page analysis holds
// some 8 bytes a pixel at a time (a 4K screen of small text read in two strips took 440 MB).
constexpr double stripPixelLimit = 8'000'000;
// A strip as a grab reads it is enlarged at most to this many pixels.
constexpr double wholeStripPixels = 40'000'000;
// The index cuts a strip again inside its runs when it is larger than this enlarged (the strips of
// a page of text come near the limit above and are left as a grab reads them).
constexpr double tallStripPixels = 1.25 * stripPixelLimit;
// Strips of a band are read on this many engines at most.
int parallelStrips()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

QThreadPool& stripPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("app.olvenna.vantle.ocr.strips"));
        made->setMaxThreadCount(parallelStrips());
        return made;
    }();
    return *pool;
}

using InkRows::Run;

// One Tesseract line as observations: pieces split where a word gap is much wider than usual.
void addLine(const TesseractReader::Line& read, double scale, const QPointF& origin, const QRectF& tile,
    QList<TextObservation>& out)
{
    const auto toImage = [&](const QRect& box) {
        return QRectF(origin.x() + box.x() / scale, origin.y() + box.y() / scale, box.width() / scale,
            box.height() / scale);
    };
    QList<const TesseractReader::Word*> words;
    const bool textLine = std::any_of(read.words.begin(), read.words.end(),
        [](const TesseractReader::Word& word) { return word.confidence >= wordConfidenceFloor; });
    for (const TesseractReader::Word& word : read.words) {
        if (word.confidence >= wordConfidenceFloor || (textLine && TesseractReader::hasLetterOrDigit(word)))
            words.append(&word);
    }
    QList<double> gaps;
    QList<double> wordGaps;
    const double height = read.box.height();
    for (qsizetype i = 1; i < words.size(); ++i) {
        gaps.append(words.at(i)->box.left() - words.at(i - 1)->box.right());
        if (gaps.last() < height)
            wordGaps.append(gaps.last());
    }
    // A gap much wider than the line's ordinary word spacing separates columns or cells.
    const double spacing = wordGaps.isEmpty() ? 0.3 * height : TextLayout::median(wordGaps);
    const double threshold = std::max(3.0 * spacing, 1.2 * height);

    QList<QList<const TesseractReader::Word*>> pieces { {} };
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0 && gaps.at(i - 1) > threshold)
            pieces.append(QList<const TesseractReader::Word*>());
        pieces.last().append(words.at(i));
    }
    for (const auto& piece : pieces) {
        TextObservation observation;
        std::optional<QRectF> box;
        double confidence = 0;
        for (const TesseractReader::Word* word : piece) {
            if (!observation.text.isEmpty())
                observation.text += QLatin1Char(' ');
            for (const TesseractReader::Glyph& glyph : word->glyphs) {
                const int start = static_cast<int>(observation.text.size());
                observation.text += glyph.text;
                observation.candidate.glyphs.append(
                    { start, static_cast<int>(observation.text.size()), toImage(glyph.box) });
            }
            box = OCRText::unite(box, toImage(word->box));
            confidence += word->confidence;
        }
        if (piece.isEmpty() || !box || OCRText::trimAll(observation.text).isEmpty())
            continue;
        observation.rect = *box;
        observation.confidence = static_cast<float>(std::clamp(confidence / piece.size() / 100.0, 0.0, 1.0));
        observation.candidate.text = observation.text;
        observation.tile = tile;
        out.append(std::move(observation));
    }
}

// Drops what is no text but a shape read as a sign: a piece without a letter or a digit that stands
// more than twice as tall as the lines around it (a scroll bar's thumb read as "|", a divider read
// as "—"). Left in, it would join the lines beside it into one row.
void dropTallMarks(QList<TextObservation>& lines)
{
    if (lines.size() < 3)
        return;
    QList<double> heights;
    for (const TextObservation& line : lines)
        heights.append(line.rect.height());
    const double typical = TextLayout::median(heights);
    lines.removeIf([&](const TextObservation& line) {
        const bool sign
            = std::none_of(line.text.begin(), line.text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        return sign && line.rect.height() > 2 * typical;
    });
}

QList<Run> runsIn(const Run& cut, const QList<Run>& runs)
{
    QList<Run> own;
    for (const Run& run : runs) {
        if (run.top >= cut.top && run.top < cut.bottom)
            own.append(run);
    }
    return own;
}

// How much a strip of `width` × `height` pixels whose lines are `own` is enlarged, at most so far
// that it holds `pixelLimit` pixels.
double stripScale(const QList<Run>& own, int width, int height, bool fast, double pixelLimit)
{
    if (fast)
        return 1.0;
    const double lineHeight = std::max(InkRows::medianHeight(own), 1.0);
    const double scale = std::clamp(accurateLineHeight / lineHeight, 1.0, maxScale);
    const double area = static_cast<double>(width) * height;
    return std::round(std::min(scale, std::max(1.0, std::sqrt(pixelLimit / std::max(area, 1.0)))) * 4.0)
        / 4.0;
}

// Reads one strip of a band at `scale` (else as its lines ask); none when no engine could run.
std::optional<QList<TextObservation>> readStrip(const QImage& band, const Run& cut, const QList<Run>& runs,
    bool fast, const QString& languages, const QRectF& tile, std::optional<double> scaleAt = std::nullopt,
    bool blankSidesOff = false, const TesseractReader::Stop& stop = {})
{
    const QList<Run> own = runsIn(cut, runs);
    if (own.isEmpty())
        return QList<TextObservation> {};
    // Blank rows beyond the strip's lines and their margin are not worth the engine's page
    // analysis, which holds some 8 bytes for every enlarged pixel, ink or not.
    const Run strip = InkRows::inkedPart(cut, own);
    // Keep the enlarged strip within what the engine reads comfortably.
    const double scale = scaleAt
        ? *scaleAt
        : stripScale(own, band.width(), strip.bottom - strip.top, fast, wholeStripPixels);
    QRect stripArea(0, strip.top, band.width(), strip.bottom - strip.top);
    if (blankSidesOff) {
        // A picture painted out beside the text leaves the strip's side blank, and the engine's
        // thresholding and page analysis cost as much for blank pixels as for text: cut away,
        // with a margin of two line heights, when that saves a quarter of the strip. Only then:
        // on a page of text alone the engine's reading of its lines changes with the strip's
        // width, and the index reads such a page as a grab does.
        const auto [left, right] = InkRows::inkedColumns(band, strip);
        const int margin = std::max(16, qRound(2 * InkRows::medianHeight(own)));
        const int from = std::max(0, left - margin);
        const int to = std::min(band.width(), right + margin);
        if (left < right && to - from < 0.75 * band.width())
            stripArea.setCoords(from, strip.top, to - 1, strip.bottom - 1);
    }
    const QImage plain = band.copy(stripArea);
    QImage image = plain;
    if (scale > 1.0)
        image = image.scaled(qRound(image.width() * scale), qRound(image.height() * scale),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::optional<QList<TesseractReader::Line>> lines
        = TesseractReader::read(image, languages, TesseractReader::Layout::page, stop);
    if (!lines)
        return std::nullopt;
    WordGaps::splitGlued(*lines);
    // A line whose reading leaves marks unread is read again at other enlargements.
    const auto readArea = [&](const QRect& area, double at) {
        const QImage part = plain.copy(area);
        std::optional<QList<TesseractReader::Line>> again
            = TesseractReader::read(part.scaled(qRound(part.width() * at), qRound(part.height() * at),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                languages, TesseractReader::Layout::block, stop);
        if (again)
            WordGaps::splitGlued(*again);
        return again;
    };
    if (!fast && !MarkCheck::reread(*lines, image, scale, readArea))
        return std::nullopt;
    QList<TextObservation> out;
    for (const TesseractReader::Line& line : *lines)
        addLine(line, scale, QPointF(tile.x() + stripArea.x(), tile.y() + strip.top), tile, out);
    // Ink the page analysis left without words (the rows of a wide table, often all of them, or
    // some of its columns) is read again as a block; no text is dropped without a second look.
    QList<QRectF> read;
    for (const TextObservation& observation : out)
        read.append(observation.rect.translated(-tile.x(), -tile.y()));
    for (const QRect& missed : InkRows::unread(band, own, read)) {
        const QRect area = missed.intersected(stripArea);
        if (area.isEmpty())
            continue;
        const QRect scaled(qRound((area.x() - stripArea.x()) * scale), qRound((area.y() - strip.top) * scale),
            qRound(area.width() * scale), qRound(area.height() * scale));
        const QImage part = image.copy(scaled.intersected(image.rect()));
        const QPointF origin(tile.x() + area.x(), tile.y() + area.y());
        QList<TextObservation> found;
        for (const TesseractReader::Layout layout :
            { TesseractReader::Layout::block, TesseractReader::Layout::sparse }) {
            std::optional<QList<TesseractReader::Line>> again
                = TesseractReader::read(part, languages, layout, stop);
            if (!again)
                return std::nullopt;
            WordGaps::splitGlued(*again);
            for (const TesseractReader::Line& line : *again)
                addLine(line, scale, origin, tile, found);
            if (!found.isEmpty())
                break;
        }
        out += found;
    }
    std::stable_sort(out.begin(), out.end(), [](const TextObservation& a, const TextObservation& b) {
        return a.rect.center().y() < b.rect.center().y();
    });
    return out;
}

// The longest a grab's reading waits for the fast readings it stopped to give their engines back;
// they end at their engine's next word, so only a fault makes it this long. Begun beside them, it
// found their engines busy and started new ones, each taking as long as the whole reading.
constexpr auto stoppedReadingsWaitLimit = std::chrono::seconds(1);

// The longest a background reading waits for foreground work before it reads on regardless (at
// the lowest priority, it still takes little the foreground wants).
constexpr auto foregroundWaitLimit = std::chrono::seconds(30);

// Reads one band in strips on several engines at once, or one after the other on the calling
// thread in the background; strips come back in order. `picturesOut`: pictures were painted out of
// the band, and strips beside them are read without their blank sides.
std::optional<QList<TextObservation>> readBand(const QImage& band, bool fast, bool background,
    const QString& languages, const QRectF& tile, bool picturesOut = false,
    const TesseractReader::Stop& stop = {})
{
    const QList<Run> rows = InkRows::inkedRows(band);
    const QList<Run> runs = InkRows::withMarks(rows);
    if (runs.isEmpty())
        return QList<TextObservation> {};
    // As many strips as engines read at once, and more where an enlarged strip would be larger
    // than the engine reads without holding too much; a strip of fewer than two text lines is not
    // worth an engine of its own. The background cuts the same strips as a grab, so that it reads
    // the same text.
    const double scale = fast
        ? 1.0
        : std::clamp(accurateLineHeight / std::max(InkRows::medianHeight(runs), 1.0), 1.0, maxScale);
    const auto bySize = static_cast<int>(
        std::ceil(static_cast<double>(band.width()) * band.height() * scale * scale / stripPixelLimit));
    const int wanted
        = std::max(1, std::min(std::max(parallelStrips(), bySize), static_cast<int>(runs.size()) / 2));
    const QList<Run> parts = InkRows::strips(runs, band.height(), wanted);
    QList<std::optional<QList<TextObservation>>> results(parts.size());
    if (background) {
        results.clear();
        const auto read = [&](const Run& cut, const QList<Run>& lines, std::optional<double> scale) {
            ForegroundWork::waitUntilFree(foregroundWaitLimit);
            // The engine's page analysis of a strip takes some 60 MB for a moment. The memory kept
            // warm for the next capture (a screen, the PNG writer's rows) goes back before it
            // rather than sit beneath it: a capture now costs a few milliseconds of fresh pages,
            // and the two never add up to the burst's peak.
            MemoryRelief::releaseAll();
            results.append(readStrip(band, cut, lines, fast, languages, tile, scale, picturesOut));
        };
        for (const Run& part : parts) {
            const QList<Run> own = runsIn(part, runs);
            const Run strip = InkRows::inkedPart(part, own);
            const double scale
                = stripScale(own, band.width(), strip.bottom - strip.top, fast, wholeStripPixels);
            const double rowPixels = band.width() * scale * scale;
            // A screen whose lines run into each other across its columns (a side bar's items
            // between a page's lines) is one run that no cut between runs divides: read whole, it
            // took 320 MB at 4K. Its blank rows still part its lines, and its pieces are read at
            // the strip's scale, as a grab reads them.
            if (own.isEmpty() || (strip.bottom - strip.top) * rowPixels <= tallStripPixels) {
                read(part, runs, std::nullopt);
                continue;
            }
            for (const Run& piece :
                InkRows::cutTall(strip, rows, static_cast<int>(stripPixelLimit / rowPixels))) {
                const QList<Run> lines = InkRows::withMarks(runsIn(piece, rows));
                const Run kept = InkRows::inkedPart(piece, lines);
                // Where no blank row parts the ink, the piece is read smaller rather than hold
                // the memory of a whole screen.
                const double keptPixels = band.width() * std::max(1.0, double(kept.bottom - kept.top));
                const double within = std::floor(4.0 * std::sqrt(tallStripPixels / keptPixels)) / 4.0;
                read(piece, lines, std::max(1.0, std::min(scale, within)));
            }
        }
    } else {
        QSemaphore done;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            stripPool().start([&, i] {
                results[i]
                    = readStrip(band, parts.at(i), runs, fast, languages, tile, std::nullopt, false, stop);
                done.release();
            });
        }
        results[0] = readStrip(band, parts.at(0), runs, fast, languages, tile, std::nullopt, false, stop);
        done.acquire(static_cast<int>(parts.size()) - 1);
    }
    QList<TextObservation> out;
    for (const auto& result : results) {
        if (!result)
            return std::nullopt;
        out += *result;
    }
    return out;
}

Observations observe(const QImage& image, const QStringList& languages, bool fast, bool background)
{
    if (image.isNull() || image.width() > maxSide || image.height() > 50 * maxSide
        || static_cast<qint64>(image.width()) * image.height() > maxPixels) {
        qCWarning(lcOCR) << "KivOCR: image not recognised," << image.width() << "x" << image.height();
        return std::nullopt;
    }
    const QString codes = tesseractLanguages(recognitionLanguages(languages, fast));
    const QStringList installed = TesseractReader::installedLanguages();
    for (const QString& code : codes.split(QLatin1Char('+'))) {
        if (!installed.contains(code)) {
            qCWarning(lcOCR) << "KivOCR: no recognition data for" << code;
            return std::nullopt;
        }
    }
    // A fast reading is the overlay's live text of a selection: once a grab's own reading begins,
    // it is of no use and takes the cores that reading needs.
    TesseractReader::Stop stop;
    std::optional<FastReadings::Reading> underWay;
    if (fast) {
        underWay.emplace();
        stop = underWay->stop();
    } else if (!background) {
        FastReadings::waitForStopped(stoppedReadingsWaitLimit);
    }
    QElapsedTimer timer;
    timer.start();
    double painted = 0;
    // Pictures hold no text worth an index entry, and reading them costs the most.
    const QImage grey
        = background ? PictureCells::withoutPictures(flattenedGrey(image), &painted) : flattenedGrey(image);
    QList<TextObservation> all;
    const QList<QRect> bands = tiles(grey.size());
    for (qsizetype b = 0; b < bands.size(); ++b) {
        const QRect band = bands.at(b);
        const QImage bandImage = bands.size() == 1 ? grey : grey.copy(band);
        if (bandImage.isNull())
            continue;
        const std::optional<QList<TextObservation>> read
            = readBand(bandImage, fast, background, codes, QRectF(band), painted > 0, stop);
        if (!read) {
            if (stop && stop())
                qCInfo(lcOCR) << "KivOCR: fast reading of" << image.width() << "x" << image.height()
                              << "stopped after" << timer.elapsed() << "ms";
            return std::nullopt;
        }
        const std::optional<double> lower = b > 0 ? std::optional<double>(band.y() + 80.0) : std::nullopt;
        const std::optional<double> upper
            = b + 1 < bands.size() ? std::optional<double>(band.y() + band.height() - 80.0) : std::nullopt;
        for (const TextObservation& observation : *read) {
            const double centre = observation.rect.center().y();
            if ((lower && centre < *lower) || (upper && centre >= *upper))
                continue;
            all.append(observation);
        }
    }
    dropTallMarks(all);
    if (!fast) {
        KeySymbolFix::apply(all, grey);
        BulletMarks::apply(all, grey);
        MonospaceLetters::apply(all);
        SmallCapitals::apply(all);
    }
    qCInfo(lcOCR) << "KivOCR: recognised" << image.width() << "x" << image.height()
                  << (fast ? "fast" : "accurate") << (background ? "in the background" : "") << "in"
                  << timer.elapsed() << "ms," << all.size() << "lines," << qRound(painted * 100)
                  << "% pictures left out";
    return all;
}

} // namespace TextEngineRecognitionLocal

using namespace TextEngineRecognitionLocal;

QImage flattenedGrey(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper.convertToFormat(QImage::Format_Grayscale8);
}

Observations performObservations(const QImage& image, const QStringList& languages, bool fast)
{
    return observe(image, languages, fast, false);
}

void stopFastReadings()
{
    FastReadings::stopAll();
}

Observations performBackgroundObservations(const QImage& image, const QStringList& languages)
{
    return observe(image, languages, false, true);
}

void warmUp(const QStringList& languages, const QImage& sample, WarmFor purpose)
{
    const QString codes = tesseractLanguages(recognitionLanguages(languages, false));
    const QStringList installed = TesseractReader::installedLanguages();
    for (const QString& code : codes.split(QLatin1Char('+'))) {
        if (!installed.contains(code))
            return;
    }
    // A grab reads its strips on this many engines at once: all of them start as it begins, each
    // with one reading behind it, so that its reading finds every one of them ready. At launch one
    // engine brings the recogniser's code and data in and ends: the idle program keeps none.
    if (purpose == WarmFor::grab)
        TesseractReader::prestart(codes, parallelStrips(), flattenedGrey(sample));
    else
        TesseractReader::startAndEnd(codes, flattenedGrey(sample));
    KeySymbolFix::templates();
}

} // namespace TextEngine
