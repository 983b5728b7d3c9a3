// Recognition of one image: bands for tall images, the strips of a band read in parallel on
// several engines (or one after the other in the background), their lines put in reading order.
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextEngineStrips.h"

#include "KivKit/Runtime/ForegroundWork.h"
#include "KivOCR/BulletMarks.h"
#include "KivOCR/FastReadings.h"
#include "KivOCR/InkRows.h"
#include "KivOCR/KeySymbolFix.h"
#include "KivOCR/MonospaceLetters.h"
#include "KivOCR/PictureCells.h"
#include "KivOCR/SmallCapitals.h"
#include "KivOCR/TesseractReader.h"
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
// Strips enlarged beyond about this many pixels are cut again: the engine's page analysis holds
// some 8 bytes a pixel at a time (a 4K screen of small text read in two strips took 440 MB).
constexpr double stripPixelLimit = 8'000'000;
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
using namespace TextEngineStrips;

// The longest a grab's reading waits for the fast readings it stopped to give their engines back;
// they end at their engine's next word, so only a fault makes it this long. Begun beside them, it
// found their engines busy and started new ones, each taking as long as the whole reading.
constexpr auto stoppedReadingsWaitLimit = std::chrono::seconds(1);

// The longest a background reading waits at a time for the user to pause before it reads on
// regardless (at the lowest priority, it still takes little the foreground wants): a foreground
// mark that is never let go must not stop the index for good. Below the 90 s after which the
// history counts a reading as lost and starts another.
constexpr auto foregroundWaitLimit = std::chrono::seconds(60);

// While the user captures, the index holds no engine: one it read on goes (with the heap its
// strips grew), and its reading goes on once the user has paused.
void waitForPause()
{
    if (ForegroundWork::paused())
        return;
    TesseractReader::releaseIndexEngines();
    ForegroundWork::waitUntilPaused(foregroundWaitLimit);
}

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
            // A capture came between two strips: the engine (some 25 MB) and the heap its strips
            // grew go back while the user captures, and the reading goes on from this strip once
            // the user has paused. Kept waiting, the engine sat through the whole burst and the
            // quiet after it.
            waitForPause();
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
    // Nothing of a background reading (its grey copy, an engine) is made before the user pauses.
    if (background)
        waitForPause();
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
