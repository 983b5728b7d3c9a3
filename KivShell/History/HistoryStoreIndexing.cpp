// Background text indexing of the history: one image at a time, at most one every few seconds,
// only with the setting on and on mains power or a charged battery.
#include "HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/PowerSource.h"
#include "KivShell/History/SQLiteDB.h"

#include "KivKit/ImageCodec.h"
#include "KivKit/Settings/AppSettings.h"

#include <mutex>

void HistoryStore::setIndexText(IndexText recognizer)
{
    indexText = std::move(recognizer);
    if (indexText)
        startIndexTimer();
}

void HistoryStore::enqueueForIndexing(const QString& id, const QImage& image)
{
    pending.removeIf([&](const auto& pair) { return pair.first == id; });
    pending.append({ id, image });
    while (pending.size() > pendingLimit)
        pending.removeFirst();
    const auto bytes = [](const QImage& picture) { return qint64(picture.width()) * picture.height() * 4; };
    qint64 total = 0;
    for (const auto& pair : pending)
        total += bytes(pair.second);
    while (total > pendingMemoryBudget && !pending.isEmpty()) {
        total -= bytes(pending.first().second);
        pending.removeFirst();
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
            if (pending.isEmpty())
                indexTimer.stop();
        });
    };
    if (!db || !writable) {
        nothingLeft();
        return;
    }
    const SQLiteDB::Rows rows = db->query(
        QStringLiteral("SELECT id, path, bookmark FROM shots WHERE indexed=0 ORDER BY date DESC LIMIT 1"));
    const std::optional<QString> id
        = rows.isEmpty() ? std::nullopt : rows.first().value(QStringLiteral("id")).asText();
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
        file && !file->toLower().endsWith(QLatin1String(".vantle")))
        image = ImageCodec::decodeFile(*file);
    if (image) {
        onMain([this, id = *id, image = *image] {
            busySince.reset();
            if (indexText)
                startRecognition(id, image);
        });
        return;
    }
    db->run(QStringLiteral("UPDATE shots SET indexed=1 WHERE id=?"), { SQLiteDB::Value::text(*id) });
    onMain([this] { busySince.reset(); });
}

void HistoryStore::startRecognition(const QString& id, const QImage& image)
{
    busySince = now();
    const IndexText recognizer = indexText;
    recognizer(image, [life = std::weak_ptr<Life>(life), id](std::optional<QString> text) {
        const std::shared_ptr<Life> alive = life.lock();
        if (!alive)
            return;
        std::lock_guard lock(alive->mutex);
        if (HistoryStore* store = alive->store)
            QMetaObject::invokeMethod(
                store, [store, id, text] { store->finishRecognition(id, text); }, Qt::QueuedConnection);
    });
}

void HistoryStore::finishRecognition(const QString& id, const std::optional<QString>& text)
{
    busySince.reset();
    if (!text) {
        // No recognition result: the row stays unindexed. Ticking on would only ask again for
        // nothing; the next recording or a newly installed recogniser starts over.
        if (pending.isEmpty())
            indexTimer.stop();
        return;
    }
    queue.async([this, id, text = *text] {
        if (db)
            HistoryDatabase::storeText(*db, fullText, id, text);
    });
}
