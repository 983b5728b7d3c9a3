/*
 * Removes what the history should no longer hold: rows past the retention age, single entries,
 * unreferenced and temporary files, the text index or everything. The database work runs on the
 * store's queue, in turn with its other writes, and rows are changed only while the database is
 * writable. Clearing reports its outcome on the main queue.
 */
#include "HistoryStore.h"

#include "KivShell/History/HistoryRetention.h"
#include "KivShell/History/ThumbnailCache.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"

int HistoryStore::prune(int days)
{
    int selected = 0;
    queue.sync([&] {
        if (!db || !writable || days < 1)
            return;
        // In seconds since the epoch: 30 days put the cutoff 2,592,000 seconds before now.
        const double cutoff = static_cast<double>(now().toMSecsSinceEpoch()) / 1000.0 - days * 86400.0;
        selected = HistoryRetention::prune(*db, fullText, cutoff);
        if (selected > 0)
            onMain([] { ThumbnailCache::shared().removeAll(); });
    });
    return selected;
}

void HistoryStore::pruneNow()
{
    const qint64 days = settings.historyRetentionDays();
    if (days < 1)
        return;
    queue.async([this, days] {
        // The setting is 64 bits wide, so it is capped before the cast; a value too large for int
        // could otherwise turn into a much shorter age, or a negative one.
        if (prune(static_cast<int>(std::min<qint64>(days, 1000000))) >= 1)
            refresh();
    });
}

void HistoryStore::cleanup()
{
    queue.sync([this] {
        // A new or empty database that opened cleanly takes neither branch: no sweep, and no log
        // line.
        if (db && sweepAllowed)
            HistoryRetention::sweepUnreferenced(*db, dir);
        else if (!openedCleanly)
            qCInfo(lcHistory,
                "KivShell: unreferenced history files left alone: the database did not open cleanly");
        // Runs whatever state the database is in; the limit passed is one day ago.
        HistoryRetention::sweepTemporary(options.temporaryFolder, now().addSecs(-86400));
    });
}

void HistoryStore::remove(const QString& id)
{
    queue.async([this, id] {
        if (!db || !writable)
            return;
        HistoryRetention::remove(*db, fullText, id);
        refresh();
    });
}

namespace HistoryStoreClearLocal {

void report(const HistoryStore::ClearDone& done, HistoryStore::ClearResult result)
{
    if (done)
        MainQueue::async([done, result] { done(result); });
}

} // namespace HistoryStoreClearLocal

void HistoryStore::clearTextIndex(ClearDone done)
{
    // Emptied before the job is queued, so that later index ticks do not take up these waiting
    // images.
    pending.clear();
    queue.async([this, done = std::move(done)] {
        if (!db || !writable)
            return HistoryStoreClearLocal::report(done, ClearResult::unavailable);
        const bool cleared = HistoryRetention::clearTextIndex(*db, fullText);
        refresh();
        HistoryStoreClearLocal::report(done, cleared ? ClearResult::done : ClearResult::failed);
    });
}

void HistoryStore::clearHistory(ClearDone done)
{
    pending.clear();
    ThumbnailCache::shared().removeAll();
    queue.async([this, done = std::move(done)] {
        if (!db || !writable)
            return HistoryStoreClearLocal::report(done, ClearResult::unavailable);
        const bool cleared = HistoryRetention::clearHistory(*db, fullText, dir);
        refresh();
        HistoryStoreClearLocal::report(done, cleared ? ClearResult::done : ClearResult::failed);
    });
}
