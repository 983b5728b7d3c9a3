/*
 * Turns language codes into the recogniser's data names and runs recognition off the caller's
 * thread, handing back lines with their boxes. Direct requests and warm-ups share one wide pool,
 * while background reading has a pool of a single thread, so a long queue there does not hold up a
 * direct request. Codes should pass through recognitionLanguages before tesseractLanguages, which
 * matches them exactly. Observations become RecognizedLine values through line(), whose word boxes
 * come from the glyph ranges of the candidate. Completions run on the pool's thread, not on the
 * caller's.
 */
#include "KivOCR/TextEngine.h"

#include "KivOCR/OCRText.h"
#include "KivOCR/TesseractReader.h"
#include "Platform/MainQueue.h"
#include "Platform/MemoryRelief.h"
#include "Platform/SystemUptime.h"
#include "Platform/ThreadPolicy.h"

#include <QFont>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <mutex>

namespace TextEngine {

namespace TextEngineLocal {

struct Mapping {
    const char* code;
    const char* tesseract;
};
// The recogniser's codes in the order they are offered, with the data file each needs.
constexpr std::array<Mapping, 14> mappings { {
    { "en-US", "eng" },
    { "vi-VT", "vie" },
    { "ja-JP", "jpn" },
    { "ko-KR", "kor" },
    { "fr-FR", "fra" },
    { "de-DE", "deu" },
    { "es-ES", "spa" },
    { "it-IT", "ita" },
    { "pt-BR", "por" },
    { "ru-RU", "rus" },
    { "uk-UA", "ukr" },
    { "th-TH", "tha" },
    { "zh-Hans", "chi_sim" },
    { "zh-Hant", "chi_tra" },
} };

// Starts far below zero so that the first prewarm passes its 20-second test even when the system
// has only just started.
std::atomic<double> lastWarmup { -1000.0 };

QImage sampleImage()
{
    // Built once and then shared: QImage copies share their pixels, so each warm-up can hold its
    // own without cost. If the image could not be allocated, the null one stays for the whole
    // process and scheduleWarmUp does nothing.
    static const QImage sample = [] {
        QImage image(240, 48, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        // A new QImage has undefined pixels, so the background must be filled before the text is
        // drawn.
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(26);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(10, 38), QStringLiteral("Vantle 2026"));
        return image;
    }();
    return sample;
}

// A warm-up on the recognition pool after `delay`, reading the sample image.
void scheduleWarmUp(std::chrono::milliseconds delay, const QStringList& languages, WarmFor purpose)
{
    const QImage sample = sampleImage();
    if (sample.isNull())
        return;
    // The timer ends on the main queue, so the warm-up itself, which blocks while engines start,
    // moves on to the recognition pool.
    MainQueue::after(delay, [sample, languages, purpose] {
        ocrQueue().start([sample, languages, purpose] { warmUp(languages, sample, purpose); });
    });
}

} // namespace TextEngineLocal

using namespace TextEngineLocal;

QThreadPool& ocrQueue()
{
    // Never deleted: the destructor of a QThreadPool waits for its running work, which would hold
    // up the end of the process.
    static QThreadPool* queue = [] {
        auto* pool = new QThreadPool;
        pool->setObjectName(QStringLiteral("app.olvenna.vantle.ocr"));
        // At least four readings may run side by side, even where Qt reports fewer cores; with 16
        // cores it is 16.
        pool->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return pool;
    }();
    return *queue;
}

QThreadPool& indexQueue()
{
    static QThreadPool* queue = [] {
        auto* pool = new QThreadPool;
        pool->setObjectName(QStringLiteral("app.olvenna.vantle.ocr.index"));
        // One reading at a time on one engine: the index never holds more than one recogniser,
        // nor more than one core, however long its queue.
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *queue;
}

// Cuts a tall image into full-width bands that overlap by 160 pixels, so that a text line cut by
// one band's lower edge is whole in the next if it is lower than that. A 1000×6000 image has bands
// of 2400: they start at 0, 2240 and 4480, and the last is 1520 high.
QList<QRect> tiles(const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    const long long band = std::max(2LL * w, 2400LL);
    // An image up to a fifth taller than a band stays whole rather than leave a thin remainder: at
    // a width of 1000 that is up to 2880 pixels.
    if (h <= 1.2 * static_cast<double>(band))
        return { QRect(0, 0, w, h) };
    QList<QRect> bands;
    long long y = 0;
    while (true) {
        const long long height = std::min(static_cast<long long>(h) - y, band);
        bands.append(QRect(0, static_cast<int>(y), w, static_cast<int>(height)));
        if (y + height >= h)
            break;
        // A band is at least 2400 high, so each step moves down by 2240 or more and the loop ends.
        // The last band is always higher than the overlap.
        y = y + height - 160;
    }
    return bands;
}

// Brings a code to the spelling used in the mappings by its primary part alone: "en_GB" becomes
// "en-GB" and then "en-US".
QString normalizedLanguage(const QString& code)
{
    QString spelled = code;
    spelled.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString primary = spelled.section(QLatin1Char('-'), 0, 0).toLower();
    static const QHash<QString, QString> table {
        { "vi", "vi-VT" },
        { "en", "en-US" },
        { "ja", "ja-JP" },
        { "ko", "ko-KR" },
        { "fr", "fr-FR" },
        { "de", "de-DE" },
        { "es", "es-ES" },
        { "it", "it-IT" },
        { "pt", "pt-BR" },
        { "ru", "ru-RU" },
        { "uk", "uk-UA" },
        { "th", "th-TH" },
    };
    // The primary part does not tell the two Chinese scripts apart, so the script or the region
    // decides: "zh_TW" gives "zh-Hant", a bare "zh" gives "zh-Hans".
    if (primary == QLatin1String("zh")) {
        const QString upper = spelled.toUpper();
        const bool traditional = spelled.toLower().contains(QLatin1String("hant"))
            || upper.endsWith(QLatin1String("TW")) || upper.endsWith(QLatin1String("HK"));
        return traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    }
    // A language outside the table comes back with only its separators changed;
    // recognitionLanguages then drops it, as no supported code equals it.
    return table.value(primary, spelled);
}

// The unnamed argument has no effect: fast and accurate reading offer the same languages. The
// order is that of the mappings, and the result is never empty.
QStringList supportedLanguages(bool)
{
    const QStringList installed = TesseractReader::installedLanguages();
    QStringList codes;
    for (const Mapping& mapping : mappings) {
        if (installed.contains(QLatin1String(mapping.tesseract)))
            codes << QLatin1String(mapping.code);
    }
    return codes.isEmpty() ? QStringList { QStringLiteral("en-US") } : codes;
}

// Keeps the caller's order and folds duplicates: "en-GB" and "en_US" both become "en-US", listed
// once. Codes without installed data are left out.
QStringList recognitionLanguages(const QStringList& codes, bool fast)
{
    const QStringList supported = supportedLanguages(fast);
    QStringList result;
    for (const QString& code : codes) {
        const QString normalized = normalizedLanguage(code);
        for (const QString& candidate : supported) {
            if (candidate.compare(normalized, Qt::CaseInsensitive) == 0) {
                if (!result.contains(candidate))
                    result << candidate;
                break;
            }
        }
    }
    return result.isEmpty() ? QStringList { QStringLiteral("en-US") } : result;
}

// Gives "vie+eng" for "vi-VT" and "en-US", in the order given. A code that is not in the mappings
// adds nothing, and an empty result makes TesseractReader::read return none before it takes an
// engine.
QString tesseractLanguages(const QStringList& recognitionCodes)
{
    QStringList codes;
    for (const QString& code : recognitionCodes) {
        for (const Mapping& mapping : mappings) {
            if (code == QLatin1String(mapping.code))
                codes << QLatin1String(mapping.tesseract);
        }
    }
    return codes.join(QLatin1Char('+'));
}

// Gives boxes only for lines of 2 to 16 words. A caller that needs them for other lines asks
// wordBoxes itself, as SensitiveScanner::scanImage does.
std::optional<QList<RecognizedLine>> words(const TextObservation& observation)
{
    std::optional<QList<RecognizedLine>> all = wordBoxes(observation);
    if (!all || all->size() < 2 || all->size() > 16)
        return std::nullopt;
    return all;
}

std::optional<QList<RecognizedLine>> wordBoxes(const TextObservation& observation)
{
    // Glyph ranges index the candidate's text, so they mean nothing once the observation's text
    // differs from it. SmallCapitals::apply therefore changes both together.
    if (observation.candidate.text != observation.text)
        return std::nullopt;
    const QString& text = observation.text;
    QList<std::pair<int, int>> ranges;
    int i = 0;
    while (i < text.size()) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        if (i >= text.size())
            break;
        const int start = i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
        ranges.append({ start, i });
    }
    if (ranges.isEmpty())
        return std::nullopt;
    QList<RecognizedLine> result;
    for (const auto& [start, end] : ranges) {
        std::optional<QRectF> box;
        for (const TextObservation::Glyph& glyph : observation.candidate.glyphs) {
            // Both ranges are half-open, so touching is not overlapping: a glyph at 0 to 4 is
            // outside a word at 4 to 8, one at 3 to 5 belongs to it.
            if (glyph.start < end && start < glyph.end)
                box = OCRText::unite(box, glyph.box);
        }
        // All or nothing: one word without a usable box fails the whole line, so a result always
        // covers every word in order.
        if (!box || box->width() <= 0)
            return std::nullopt;
        RecognizedLine word;
        word.text = text.mid(start, end - start);
        word.rect = *box;
        word.confidence = observation.confidence;
        result.append(word);
    }
    return result;
}

// The range counts characters as characterBoundaries divides them, not QString indices; bounds
// converts one to the other. Values out of range are clamped, and hi never falls below lo.
QRectF rangeBox(const TextObservation& observation, int lo, int hi)
{
    const std::vector<int> bounds = OCRText::characterBoundaries(observation.text);
    const int count = static_cast<int>(bounds.size()) - 1;
    lo = std::clamp(lo, 0, count);
    hi = std::clamp(hi, lo, count);
    if (observation.candidate.text == observation.text) {
        const int start = bounds[lo];
        const int end = bounds[hi];
        std::optional<QRectF> box;
        for (const TextObservation::Glyph& glyph : observation.candidate.glyphs) {
            if (glyph.start < end && start < glyph.end)
                box = OCRText::unite(box, glyph.box);
        }
        if (box && box->width() > 0 && box->height() > 0)
            return *box;
    }
    // Without usable glyph boxes the line's width is shared out evenly. With 10 characters, a left
    // edge of 100 and a width of 200, the range 2 to 5 starts at 140 and is 60 wide. The minimum
    // of 1 avoids dividing by zero for empty text.
    const double n = std::max(count, 1);
    const QRectF& r = observation.rect;
    return QRectF(r.left() + r.width() * lo / n, r.top(), (hi - lo) * r.width() / n, r.height());
}

RecognizedLine line(const TextObservation& observation)
{
    RecognizedLine made;
    made.text = observation.text;
    made.rect = observation.rect;
    made.confidence = observation.confidence;
    made.words = words(observation);
    return made;
}

// Blocks the calling thread. None from the reading stays none, so a caller can tell it from an
// image in which no line was found.
Lines recognizeNow(const QImage& image, const QStringList& languages, bool fast)
{
    const Observations found = performObservations(image, languages, fast);
    if (!found)
        return std::nullopt;
    QList<RecognizedLine> lines;
    lines.reserve(found->size());
    for (const TextObservation& observation : *found)
        lines.append(line(observation));
    return lines;
}

void observations(const QImage& image, const QStringList& languages, bool fast,
    std::function<void(Observations)> completion)
{
    ocrQueue().start([image, languages, fast, completion = std::move(completion)] {
        completion(performObservations(image, languages, fast));
    });
}

void recognize(
    const QImage& image, const QStringList& languages, bool fast, std::function<void(Lines)> completion)
{
    ocrQueue().start([image, languages, fast, completion = std::move(completion)] {
        completion(recognizeNow(image, languages, fast));
    });
}

void recognizeInBackground(
    const QImage& image, const QStringList& languages, std::function<void(Lines)> completion)
{
    indexQueue().start([image, languages, completion = std::move(completion)] {
        // The pool's threads serve the index alone, so the policy may stay with them.
        ThreadPolicy::runAsBackground();
        // The index reads on one engine: a launch warm-up's or a grab's others would sit idle
        // beside it through a whole burst of captures.
        TesseractReader::releaseSpareEngines();
        // It reads when no capture runs: the screens' worth of memory kept for the next captures
        // goes back first (all but one), so that the engine's page analysis of a strip, some
        // 100 MB for a moment, does not come on top of a burst's frames.
        MemoryRelief::release();
        const Observations found = performBackgroundObservations(image, languages);
        if (!found) {
            completion(std::nullopt);
            return;
        }
        QList<RecognizedLine> lines;
        lines.reserve(found->size());
        for (const TextObservation& observation : *found)
            lines.append(line(observation));
        completion(lines);
    });
}

void releaseSpareEngines()
{
    // Ending engines and trimming the heap take a moment: not on the caller's (the main) thread.
    GlobalQueue::async([] { TesseractReader::releaseSpareEngines(); });
}

void backgroundReadingDone()
{
    // Only idle engines are released: one that is still reading is not in the idle list and stays
    // until it is put back.
    GlobalQueue::async([] { TesseractReader::releaseIndexEngines(); });
}

void prewarm(const QStringList& languages)
{
    const double now = SystemUptime::seconds();
    if (now <= lastWarmup.load() + 20.0)
        return;
    // Set when the warm-up is scheduled, not when it ends, so calls that come while it waits or
    // runs are dropped too, whatever languages they name. After one at 100 seconds, the next to
    // pass comes later than 120.
    lastWarmup = now;
    scheduleWarmUp(std::chrono::milliseconds(400), languages, WarmFor::launch);
}

void prepareForGrab(const QStringList& languages)
{
    // Once the overlay has drawn its first frame: the engines start while the user selects, on
    // the cores the overlay no longer needs.
    scheduleWarmUp(std::chrono::milliseconds(100), languages, WarmFor::grab);
}

} // namespace TextEngine
