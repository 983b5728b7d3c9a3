#pragma once

#include "KivShell/History/HistoryEntry.h"
#include "KivShell/History/HistoryReadLanes.h"
#include "KivShell/History/HistoryRecorder.h"
#include "KivShell/History/HistorySearch.h"

#include "KivKit/Shot/Shot.h"
#include "Platform/SerialQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AppSettings;
class SQLiteDB;

// The process-wide record of every shot the user kept: one database row per shot, a thumbnail
// for lists, a private copy of shots never saved, and a full-text index of the text seen in each
// image, filled in the background. Lives on the main thread; database work runs on its write
// queue ("app.olvenna.vantle.history") and searches on its read queues
// ("app.olvenna.vantle.history.read" and a second one beside it, so that a newer search never waits
// for an abandoned one). Posts "KivShellHistoryDidChange" on the main thread.
class HistoryStore : public QObject {
    Q_OBJECT
public:
    // Called with the recognised text of an image, or with none when there is no recognition
    // result (no recogniser, its data missing, background recognition switched off): a text, even
    // an empty one, marks the shot indexed; none leaves it to be recognised later. May be called
    // on any thread, exactly once per request.
    using IndexCompletion = std::function<void(std::optional<QString> text)>;
    using IndexText = std::function<void(const QImage& image, IndexCompletion completion)>;

    struct Options {
        // Parent of "history.sqlite", "Thumbs" and "Recent"; empty: the application's data folder.
        QString dir;
        // The SQLite module of the full-text table; the plain table is used when it is missing.
        QString fullTextModule = QStringLiteral("fts5");
        // The kernel's power-supply folder read by the indexing gate.
        QString powerSupplyRoot;
        // The private folder of temporary files (exports, drag-out files); empty: the default one.
        QString temporaryFolder;
        // The clock; empty: the current time.
        std::function<QDateTime()> now;
        // Settings read by the store; null: AppSettings::shared().
        AppSettings* settings = nullptr;
    };

    static constexpr int recentLimit = 60;
    static constexpr int pendingLimit = 6;
    static constexpr qint64 pendingMemoryBudget = 50331648;
    static constexpr int indexIntervalMs = 5000;
    // The next waiting shot is looked at this soon after one that needed no recognition (pixels
    // read before, a document, a missing file), once the user has left captures alone this long:
    // only recognitions are kept a few seconds apart, and a decoded 4K file does not come on top
    // of every capture of a burst.
    static constexpr int indexFollowUpMs = 200;
    static constexpr int indexFollowUpQuietMs = 3000;
    static constexpr int busyTimeoutSeconds = 90;
    static constexpr int maintenanceIntervalSeconds = 43200;

    // The shared store over the data folder, created on first use (on the main thread).
    static HistoryStore& shared();

    // Creates the folders, queues the start-up work (open, prune, clean up, refresh) and starts
    // the timers. Main thread.
    explicit HistoryStore(Options options, QObject* parent = nullptr);
    HistoryStore();
    ~HistoryStore() override;

    // --- Recording (any thread; returns at once) ---
    void record(const ShotPtr& shot);
    // The same with the values already taken from a shot; `backgroundOCR` is the setting at the
    // time of the call.
    void record(HistoryRecord record, bool backgroundOCR);
    // Waits until every task already on the write queue has finished. Not on the write queue.
    void flush();
    // The same for the shared store, when it has been made; one never used is not made for it.
    static void flushShared();
    // Whether the history holds a row of the shot `id`, once every write queued before has run.
    // Not on the write queue.
    bool holds(const QString& id);

    // --- Lists (main thread) ---
    const QList<HistoryEntry>& recent() const { return recentEntries; }
    qint64 totalCount() const { return count; }
    const QStringList& appNames() const { return applicationNames; }
    // Shots taken today (local calendar), also past the length of `recent`; read without a query.
    int todayCount() const;

    // --- Search ---
    static QStringList searchTokens(const QString& query);
    // Blocks the caller while the search runs on the read queue. Not on the read queue.
    QList<HistoryEntry> search(const QString& query, int limit);
    // Runs on a read queue; on the main thread assigns the application names and calls the
    // completion with the entries, newest first. Once `abandoned` answers true (asked on any
    // thread) the search stops early, or never starts, and completes with what it has, which the
    // caller drops. Two searches at the most run side by side.
    void search(const QString& query, const QString& appName, std::optional<QDateTime> since,
        bool annotatedOnly, int limit, std::function<void(QList<HistoryEntry>)> completion,
        std::function<bool()> abandoned = {});

    // --- Retention and clearing ---
    // Deletes rows older than `days` days (nothing below 1); how many rows it selected. Runs on
    // the write queue (waited for when called elsewhere).
    int prune(int days);
    // Prunes by the retention setting, then refreshes when rows went. Any thread.
    void pruneNow();
    // Deletes unreferenced history files and day-old temporary files. Waited for.
    void cleanup();
    void remove(const QString& id);
    // How a clear ended: done, the history is not open for writing, or the database refused.
    enum class ClearResult { done, unavailable, failed };
    using ClearDone = std::function<void(ClearResult)>;
    // Each runs on the write queue; `done` (optional) hears the outcome on the main queue.
    void clearTextIndex(ClearDone done = {});
    void clearHistory(ClearDone done = {});

    // --- Background indexing (main thread) ---
    // Installs the recogniser (or removes it with an empty function) and starts the timer.
    void setIndexText(IndexText recognizer);
    // Whether a recogniser is installed; without one nothing is recognised and rows wait.
    bool hasRecognizer() const { return static_cast<bool>(indexText); }
    void enqueueForIndexing(const QString& id, const QImage& image);
    // What the index reads of an image: its grey levels on white, a quarter of the colours' memory
    // while it waits in the queue. Any thread.
    static QImage indexPixels(const QImage& image);
    void startIndexTimer();
    void indexTick();
    bool powerAllowsBackgroundWork() const;
    QStringList pendingIds() const;
    bool isIndexTimerActive() const { return indexTimer.isActive(); }
    std::optional<QDateTime> ocrBusySince() const { return busySince; }

    // --- Entry files (caller's thread, the main thread in practice) ---
    // The entry's file when it exists.
    std::optional<QString> resolvedFile(const HistoryEntry& entry) const;
    bool resolveFile(const HistoryEntry& entry) const { return resolvedFile(entry).has_value(); }
    // Opens the entry's shot in the editor as the same shot (its id, date, application and
    // window), or a document package as itself, once the file has been read on a worker. False
    // when the file is gone.
    bool open(const HistoryEntry& entry) const;
    // The entry's shot read from its file; none for a package or a file that holds no image.
    static ShotPtr shotOf(const HistoryEntry& entry, const QString& file);
    bool reveal(const HistoryEntry& entry) const;
    // True only when an image was put on the clipboard.
    bool copy(const HistoryEntry& entry) const;
    // Stores the new path of a saved shot's file (private copies are left alone). Returns at once.
    void updatePath(const QString& id, const QString& newFile);

    QString folder() const { return dir; }
    // Where the private copy of an unsaved shot is kept.
    QString privateCopyFile(const QString& id) const;
    // Whether the full-text form of the text table is in use (known once start-up has run).
    bool hasFullTextSearch() const { return fullText.load(); }

private:
    // Lets completions that arrive on other threads reach the store only while it exists.
    struct Life {
        std::mutex mutex;
        HistoryStore* store = nullptr;
    };
    struct Summary;

    static void finishSharedWork();
    static void closeSharedConnections();
    // Finishes the queued work and closes every connection, the writing one last.
    void closeConnections();
    void openDatabase();
    void historyUnavailable(const QString& why);
    // The one toast about the state of the history; later calls are dropped.
    void notifyOnce(const QString& title, const QString& subtitle);
    Summary readSummary();
    void refresh();
    void applySummary(const Summary& summary);
    void onMain(std::function<void()> work);
    QDateTime now() const;
    bool backgroundOCRSetting() const;
    std::optional<QString> savedFileOf(const std::optional<QString>& fileURL) const;
    void indexRowStep();
    void startRecognition(const QString& id, const QImage& image);
    // Main thread: a shot was dealt with without a recognition; the next one need not wait.
    void finishedWithoutRecognition();
    // Remembers the digest of a shot's pixels that now wait on disk; queue only.
    void rememberPixelsOfRow(const QString& id, const QImage& image);
    void forgetPixelsOfRow(const QString& id);
    // The text of the row's pixels when they were read before (and forgets them); queue only.
    std::optional<QString> knownTextOfRow(const QString& id);
    void recognize(const QString& id, const QImage& image, const QByteArray& digest);
    void finishRecognition(const QString& id, const QByteArray& digest, const std::optional<QString>& text);
    // Tells the user a shot got no row in the history.
    static void reportNotRecorded();
    void recordWritten(const HistoryRecord& record, bool backgroundOCR,
        const HistoryRecorder::Outcome& outcome, const Summary& summary, const QImage& indexImage);

    Options options;
    QString dir;
    QString temporaryFolder;
    AppSettings& settings;

    IndexText indexText;
    QList<HistoryEntry> recentEntries;
    qint64 count = 0;
    QStringList applicationNames;
    QDateTime dayStart;
    qint64 dayCount = 0;
    QList<std::pair<QString, QImage>> pending;
    std::optional<QDateTime> busySince;
    QTimer indexTimer;
    QTimer maintenanceTimer;

    std::unique_ptr<SQLiteDB> db;
    std::atomic<bool> fullText { true };
    // Set by the open-time checks on the write queue: whether rows may be written, and whether
    // the database may decide which files are unreferenced.
    bool writable = false;
    bool sweepAllowed = false;
    // A new or emptied database is clean too, though it says nothing about which files are used.
    bool openedCleanly = false;
    std::atomic<bool> notified { false };
    // The database could not be reached (not found damaged): opening is tried again before the
    // next write. Queue only.
    bool retryOpen = false;
    std::shared_ptr<Life> life;
    // The text of the pixels read lately, by their digest: a shot and its annotated copy, or a shot
    // recorded again, are not read twice. Queue only.
    QHash<QByteArray, QString> textByPixels;
    QList<QByteArray> pixelsRead;
    // The digest of shots that left the waiting queue for the memory budget, by row: a burst of
    // one screen leaves dozens of them, which are then known without decoding their files again.
    // Queue only.
    QHash<QString, QByteArray> pixelsOfRow;
    QList<QString> rowsWithPixels;

    // Declared last: destroyed first, after their work has run.
    HistoryReadLanes readers { QStringLiteral("app.olvenna.vantle.history.read") };
    SerialQueue queue { QStringLiteral("app.olvenna.vantle.history") };
};
