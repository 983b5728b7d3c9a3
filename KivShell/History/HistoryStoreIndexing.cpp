// Background text indexing of the history: one image at a time, at most one every few seconds,
// only with the setting on and on mains power or a charged battery, never while the user captures
// or grabs text nor until a pause after it, and never twice for the same pixels.
#include "HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/PowerSource.h"
#include "KivShell/History/SQLiteDB.h"

#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Image/PngBandReader.h"
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivKit/Runtime/MemoryTrim.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextEngine.h"

#include <QCryptographicHash>

#include <mutex>

namespace {

// Digests of this many images are remembered with their text.
constexpr qsizetype pixelsRemembered = 64;
// Digests of this many shots that wait on disk are remembered (more than a long burst).
constexpr qsizetype rowPixelsRemembered = 256;
// At most this many such rows are written in one step, so that a capture's own row does not wait
// long behind them on the write queue.
constexpr int knownRowsPerStep = 32;
// The heap is trimmed this long after the last shot of a run: the engine's work memory and the
// decoded images are free by then.
constexpr double trimAfterIndexRun = 2.0;

// A digest of what the index reads of an image (its size and grey levels), so that a shot in
// memory and the same shot decoded from its PNG file agree.
QByteArray pixelDigest(const QImage& image)
{
    const QImage pixels = HistoryStore::indexPixels(image);
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    const qint32 size[2] = { pixels.width(), pixels.height() };
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof(size)));
    const qsizetype rowBytes = pixels.width();
    for (int y = 0; y < pixels.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes));
    return hash.result();
}

} // namespace

QImage HistoryStore::indexPixels(const QImage& image)
{
    return TextEngine::flattenedGrey(image);
}

void HistoryStore::setIndexText(IndexText recognizer)
{
    indexText = std::move(recognizer);
    if (indexText)
        startIndexTimer();
}

void HistoryStore::enqueueForIndexing(const QString& id, const QImage& image)
{
    // A shot now waits for the index, which reads on one engine: the others a launch warm-up or a
    // text grab left ready go now, rather than sit beside a burst's frames until their idle time
    // is over.
    TextEngine::releaseSpareEngines();
    pending.removeIf([&](const auto& pair) { return pair.first == id; });
    pending.append({ id, image });
    // A shot that leaves for the budget is read from its file later; its digest, taken now from
    // the pixels at hand, spares that decoding when the same pixels have been read by then.
    const auto wait = [this] {
        queue.async([this, shot = pending.takeFirst()] { rememberPixelsOfRow(shot.first, shot.second); });
    };
    while (pending.size() > pendingLimit)
        wait();
    // Counted as the colour images the budget was set for, though the queue keeps grey levels.
    const auto bytes = [](const QImage& picture) { return qint64(picture.width()) * picture.height() * 4; };
    qint64 total = 0;
    for (const auto& pair : pending)
        total += bytes(pair.second);
    while (total > pendingMemoryBudget && !pending.isEmpty()) {
        total -= bytes(pending.first().second);
        wait();
    }
    startIndexTimer();
}

void HistoryStore::startIndexTimer()
{
    // Without a recogniser a tick could do nothing: the timer waits for setIndexText instead of
    // waking the process every few seconds for ever.
    if (!indexText)
        return;
    if (!indexTimer.isActive())
        indexTimer.start();
}

QStringList HistoryStore::pendingIds() const
{
    QStringList ids;
    for (const auto& pair : pending)
        ids.append(pair.first);
    return ids;
}

bool HistoryStore::powerAllowsBackgroundWork() const
{
    return PowerSource::allowsBackgroundWork(options.powerSupplyRoot);
}

void HistoryStore::indexTick()
{
    if (busySince) {
        if (busySince->secsTo(now()) < busyTimeoutSeconds)
            return;
        // The earlier recognition is treated as lost.
        busySince.reset();
    }
    if (!backgroundOCRSetting()) {
        if (pending.isEmpty())
            indexTimer.stop();
        return;
    }
    if (!indexText) {
        indexTimer.stop();
        return;
    }
    if (!powerAllowsBackgroundWork())
        return;
    // A capture, an overlay, a text grab or an editor render is under way, or ended moments ago:
    // the next tick asks again. A reading started between two captures of a burst held its engine
    // and a strip's page analysis (60-70 MB) through the burst and well past it.
    if (!ForegroundWork::paused())
        return;
    if (!pending.isEmpty()) {
        const auto [id, image] = pending.takeLast();
        startRecognition(id, image);
        return;
    }
    busySince = now();
    queue.async([this] { indexRowStep(); });
}

void HistoryStore::indexRowStep()
{
    const auto nothingLeft = [this] {
        onMain([this] {
            busySince.reset();
            if (!pending.isEmpty())
                return;
            indexTimer.stop();
            // The run is over: the engine's working memory, grown by whole screens, would
            // otherwise stay through the quiet after a burst.
            TextEngine::backgroundReadingDone();
        });
    };
    if (!db || !writable) {
        nothingLeft();
        return;
    }
    // Rows of pixels read before (a burst of one screen) take that text here, one after the
    // other: no decoding of their files and no follow-up tick apiece.
    SQLiteDB::Rows rows;
    std::optional<QString> id;
    for (int known = 0;; ++known) {
        if (known == knownRowsPerStep) {
            onMain([this] { finishedWithoutRecognition(); });
            return;
        }
        rows = db->query(QStringLiteral(
            "SELECT id, path, bookmark FROM shots WHERE indexed=0 ORDER BY date DESC LIMIT 1"));
        id = rows.isEmpty() ? std::nullopt : rows.first().value(QStringLiteral("id")).asText();
        const std::optional<QString> text = id ? knownTextOfRow(*id) : std::nullopt;
        if (!text)
            break;
        HistoryDatabase::storeText(*db, fullText, *id, *text);
    }
    if (!id) {
        nothingLeft();
        return;
    }
    HistoryEntry entry;
    entry.id = *id;
    entry.fileURL = rows.first().value(QStringLiteral("path")).asText();
    entry.bookmarkData = rows.first().value(QStringLiteral("bookmark")).asBlob();
    std::optional<QImage> image;
    // An editable document package holds no single image.
    if (const std::optional<QString> file = resolvedFile(entry);
        file && !file->toLower().endsWith(QLatin1String(".vantle"))) {
        // A PNG shot is read a band at a time straight to grey: its whole colour picture (33 MB
        // at 4K) never sits beside the grey copy, the burst's frames and a recogniser.
        image = PngBandReader::readGrey(*file, &HistoryStore::indexPixels);
        if (!image) {
            image = ImageCodec::decodeFile(*file);
            if (image)
                image = indexPixels(*image);
        }
    }
    if (image) {
        onMain([this, id = *id, image = *image] {
            busySince.reset();
            if (indexText)
                startRecognition(id, image);
        });
        return;
    }
    db->run(QStringLiteral("UPDATE shots SET indexed=1 WHERE id=?"), { SQLiteDB::Value::text(*id) });
    onMain([this] { finishedWithoutRecognition(); });
}

void HistoryStore::finishedWithoutRecognition()
{
    busySince.reset();
    // The decoding's scraps go back with the run's last row.
    MemoryTrim::scheduleQuiet(trimAfterIndexRun);
    // A burst of one screen leaves dozens of rows whose pixels were read once already: one every
    // few seconds kept the index, and a decoded shot, alive for minutes after the burst.
    if (indexTimer.isActive() && ForegroundWork::quietFor(std::chrono::milliseconds(indexFollowUpQuietMs)))
        QTimer::singleShot(indexFollowUpMs, this, &HistoryStore::indexTick);
}

void HistoryStore::rememberPixelsOfRow(const QString& id, const QImage& image)
{
    forgetPixelsOfRow(id);
    pixelsOfRow.insert(id, pixelDigest(image));
    rowsWithPixels.append(id);
    while (rowsWithPixels.size() > rowPixelsRemembered)
        pixelsOfRow.remove(rowsWithPixels.takeFirst());
}

void HistoryStore::forgetPixelsOfRow(const QString& id)
{
    if (pixelsOfRow.remove(id))
        rowsWithPixels.removeOne(id);
}

std::optional<QString> HistoryStore::knownTextOfRow(const QString& id)
{
    const auto digest = pixelsOfRow.constFind(id);
    if (digest == pixelsOfRow.cend())
        return std::nullopt;
    const auto known = textByPixels.constFind(*digest);
    if (known == textByPixels.cend())
        return std::nullopt;
    const QString text = *known;
    forgetPixelsOfRow(id);
    return text;
}

void HistoryStore::startRecognition(const QString& id, const QImage& image)
{
    busySince = now();
    // The digest of a 4K shot takes a few tens of milliseconds: off the main thread.
    queue.async([this, id, image] {
        const QByteArray digest = pixelDigest(image);
        if (const auto known = textByPixels.constFind(digest); known != textByPixels.cend()) {
            if (db)
                HistoryDatabase::storeText(*db, fullText, id, *known);
            onMain([this] { finishedWithoutRecognition(); });
            return;
        }
        onMain([this, id, image, digest] {
            if (indexText)
                recognize(id, image, digest);
            else
                busySince.reset();
        });
    });
}

void HistoryStore::recognize(const QString& id, const QImage& image, const QByteArray& digest)
{
    const IndexText recognizer = indexText;
    recognizer(image, [life = std::weak_ptr<Life>(life), id, digest](std::optional<QString> text) {
        const std::shared_ptr<Life> alive = life.lock();
        if (!alive)
            return;
        std::lock_guard lock(alive->mutex);
        if (HistoryStore* store = alive->store)
            QMetaObject::invokeMethod(
                store, [store, id, digest, text] { store->finishRecognition(id, digest, text); },
                Qt::QueuedConnection);
    });
}

void HistoryStore::finishRecognition(
    const QString& id, const QByteArray& digest, const std::optional<QString>& text)
{
    busySince.reset();
    // The recogniser's work memory and the image are free now; give them back once the run ends,
    // without putting off the later trim of a burst's warm capture memory: a recognition every few
    // seconds kept a screen's worth of it past a minute after the burst.
    MemoryTrim::scheduleQuiet(trimAfterIndexRun);
    if (!text) {
        // No recognition result: the row stays unindexed. Ticking on would only ask again for
        // nothing; the next recording or a newly installed recogniser starts over.
        if (pending.isEmpty())
            indexTimer.stop();
        return;
    }
    queue.async([this, id, digest, text = *text] {
        if (db)
            HistoryDatabase::storeText(*db, fullText, id, text);
        if (!textByPixels.contains(digest))
            pixelsRead.append(digest);
        textByPixels.insert(digest, text);
        while (pixelsRead.size() > pixelsRemembered)
            textByPixels.remove(pixelsRead.takeFirst());
    });
}
