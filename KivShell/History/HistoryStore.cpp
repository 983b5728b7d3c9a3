#include "HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/HistoryRetention.h"
#include "KivShell/History/PowerSource.h"
#include "KivShell/History/SQLiteDB.h"
#include "KivShell/History/ThumbnailCache.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Numbers.h"
#include "Platform/PrivateTemp.h"
#include "Platform/ProcessEnd.h"
#include "Platform/StandardFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <mutex>

struct HistoryStore::Summary {
    QList<HistoryEntry> recent;
    qint64 count = 0;
    QStringList appNames;
    // Rows taken since `dayStart`, the start of the local day when the summary was read.
    QDateTime dayStart;
    qint64 dayCount = 0;
};

namespace {

QString dataFolder(const QString& chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    const std::optional<QString> folder = AppSettings::appSupportDirectory();
    return folder ? *folder : StandardFolders::homeFolder() + QStringLiteral("/.local/share/Vantle");
}

// The folder with links resolved when it exists, else its clean absolute form.
QString realFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isInside(const QString& path, const QString& folder)
{
    return folder == QLatin1String("/") ? path.startsWith(folder)
                                        : path.startsWith(folder + QLatin1Char('/'));
}

HistoryStore* sharedInstance = nullptr;

} // namespace

HistoryStore& HistoryStore::shared()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Timers and queued calls belong to the main thread, whoever asks first.
        if (!MainQueue::sync([] { sharedInstance = new HistoryStore(); })) {
            // The application is closing down: its main thread serves no one any more, and a
            // store made here still takes the records that are being finished.
            sharedInstance = new HistoryStore();
        }
        // The store lives as long as the process, but its queued work must not outlive the
        // application object: finish it while the application goes away.
        qAddPostRoutine(&HistoryStore::finishSharedWork);
        // The connections close only when the process ends (quit, a termination signal, the end of
        // the session all return from main): a shot finished while the application went away
        // still reaches an open database.
        std::atexit(&HistoryStore::closeSharedConnections);
        // A quick end runs neither: it finishes the queued work and closes the connections itself.
        ProcessEnd::add(ProcessEnd::Stage::stores, [] {
            finishSharedWork();
            closeSharedConnections();
        });
    });
    return *sharedInstance;
}

void HistoryStore::flushShared()
{
    if (sharedInstance)
        sharedInstance->flush();
}

void HistoryStore::finishSharedWork()
{
    if (!sharedInstance)
        return;
    sharedInstance->indexTimer.stop();
    sharedInstance->maintenanceTimer.stop();
    sharedInstance->queue.flush();
    sharedInstance->readers.flush();
}

HistoryStore::HistoryStore(Options chosen, QObject* parent)
    : QObject(parent)
    , options(std::move(chosen))
    , dir(dataFolder(options.dir))
    , settings(options.settings ? *options.settings : AppSettings::shared())
    , life(std::make_shared<Life>())
{
    life->store = this;
    if (options.powerSupplyRoot.isEmpty())
        options.powerSupplyRoot = PowerSource::defaultRoot();
    if (options.temporaryFolder.isEmpty())
        options.temporaryFolder = PrivateTemp::folder();
    temporaryFolder = realFolder(options.temporaryFolder);

    StandardFolders::makePrivateFolder(dir);
    StandardFolders::makePrivateFolder(HistoryRecorder::thumbsFolder(dir));
    StandardFolders::makePrivateFolder(HistoryRecorder::recentFolder(dir));

    const int retentionDays
        = static_cast<int>(std::clamp<qint64>(settings.historyRetentionDays(), 0, 1000000));
    queue.async([this, retentionDays] {
        openDatabase();
        prune(retentionDays);
        cleanup();
        refresh();
    });

    indexTimer.setInterval(indexIntervalMs);
    connect(&indexTimer, &QTimer::timeout, this, &HistoryStore::indexTick);
    startIndexTimer();

    maintenanceTimer.setInterval(maintenanceIntervalSeconds * 1000);
    maintenanceTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&maintenanceTimer, &QTimer::timeout, this, &HistoryStore::pruneNow);
    maintenanceTimer.start();
}

HistoryStore::HistoryStore()
    : HistoryStore(Options())
{ }

HistoryStore::~HistoryStore()
{
    {
        std::lock_guard lock(life->mutex);
        life->store = nullptr;
    }
    indexTimer.stop();
    maintenanceTimer.stop();
    closeConnections();
}

void HistoryStore::closeConnections()
{
    queue.flush();
    readers.flush();
    // The writer goes last: only the last connection to close folds the journal back into the
    // database and removes it, and a read-only one cannot, which left a "-wal" file (holding every
    // change since the last checkpoint) beside the history after every run.
    readers.open({});
    queue.sync([this] { db.reset(); });
}

void HistoryStore::closeSharedConnections()
{
    if (sharedInstance)
        sharedInstance->closeConnections();
}

void HistoryStore::onMain(std::function<void()> work)
{
    // Queued on the store itself: work queued before the store goes is dropped with it.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

QDateTime HistoryStore::now() const
{
    return options.now ? options.now() : QDateTime::currentDateTimeUtc();
}

bool HistoryStore::backgroundOCRSetting() const
{
    return settings.backgroundOCR();
}

HistoryStore::Summary HistoryStore::readSummary()
{
    Summary summary;
    if (!db)
        return summary;
    summary.recent = HistoryDatabase::readRecent(*db, recentLimit);
    summary.count = HistoryDatabase::readCount(*db);
    summary.appNames = HistoryDatabase::readAppNames(*db);
    summary.dayStart = now().toLocalTime().date().startOfDay();
    const SQLiteDB::Rows rows = db->query(QStringLiteral("SELECT COUNT(*) AS n FROM shots WHERE date >= ?"),
        { SQLiteDB::Value::real(static_cast<double>(summary.dayStart.toMSecsSinceEpoch()) / 1000.0) });
    summary.dayCount = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).asInteger().value_or(0);
    return summary;
}

void HistoryStore::refresh()
{
    const Summary summary = readSummary();
    onMain([this, summary] { applySummary(summary); });
}

void HistoryStore::applySummary(const Summary& summary)
{
    recentEntries = summary.recent;
    count = summary.count;
    applicationNames = summary.appNames;
    dayStart = summary.dayStart;
    dayCount = summary.dayCount;
    NotificationCenter::defaultCenter().post(KivShellHistoryDidChange);
}

void HistoryStore::flush()
{
    queue.flush();
}

bool HistoryStore::holds(const QString& id)
{
    bool found = false;
    queue.sync([&] {
        if (!db)
            return;
        const auto rows = db->queryChecked(
            QStringLiteral("SELECT 1 FROM shots WHERE id = ?"), { SQLiteDB::Value::text(id) });
        found = rows && !rows->isEmpty();
    });
    return found;
}

int HistoryStore::todayCount() const
{
    const QDateTime startOfDay = now().toLocalTime().date().startOfDay();
    // The count read with the list holds every row of the day, however many there are; once the
    // day has changed since, the list holds every row of the new day (each new row refreshes it).
    if (dayStart.isValid() && dayStart == startOfDay)
        return static_cast<int>(dayCount);
    int today = 0;
    for (const HistoryEntry& entry : recentEntries) {
        if (entry.date >= startOfDay)
            ++today;
    }
    return today;
}

// --- Recording ---

std::optional<QString> HistoryStore::savedFileOf(const std::optional<QString>& fileURL) const
{
    if (!fileURL || fileURL->isEmpty())
        return std::nullopt;
    // Temporary exports count as unsaved: the shot keeps a private copy. So does a file reached
    // through a link the temporary folder holds (a name Qt cannot read), which goes with its sweep.
    if (isInside(realFolder(*fileURL), temporaryFolder))
        return std::nullopt;
    const QString unresolved = QDir::cleanPath(QFileInfo(*fileURL).absoluteFilePath());
    if (isInside(unresolved, temporaryFolder)
        || isInside(unresolved, QDir::cleanPath(QFileInfo(options.temporaryFolder).absoluteFilePath())))
        return std::nullopt;
    return fileURL;
}

void HistoryStore::record(const ShotPtr& shot)
{
    if (!shot)
        return;
    HistoryRecord values;
    values.id = UuidText::text(shot->id);
    values.image = shot->image;
    values.indexImage = shot->indexImage;
    values.scale = shot->scale;
    values.date = static_cast<double>(shot->date.toMSecsSinceEpoch()) / 1000.0;
    values.appName = shot->context.appName;
    values.windowTitle = shot->context.windowTitle;
    values.url = shot->context.url;
    values.savedFile = savedFileOf(shot->fileURL);
    // No security-scoped bookmarks on this platform: the column stays empty.
    record(std::move(values), backgroundOCRSetting());
}

void HistoryStore::record(HistoryRecord values, bool backgroundOCR)
{
    queue.async([this, values = std::move(values), backgroundOCR] {
        // A store that could not be reached at start (a full disk) opens once it can.
        if (!db && retryOpen)
            openDatabase();
        if (!db || !writable) {
            // A shot saved to its file still reaches the user; only its row is missing.
            onMain([] { reportNotRecorded(); });
            return;
        }
        const HistoryRecorder::Outcome outcome = HistoryRecorder::write(*db, fullText, dir, values);
        // The row's pixels may have changed: what was known of the old ones no longer holds.
        forgetPixelsOfRow(values.id);
        const Summary summary = readSummary();
        const QImage indexImage = backgroundOCR && outcome.written && outcome.body.isEmpty()
            ? indexPixels(values.indexImage.isNull() ? values.image : values.indexImage)
            : QImage();
        onMain([this, values, backgroundOCR, outcome, summary, indexImage] {
            recordWritten(values, backgroundOCR, outcome, summary, indexImage);
        });
    });
}

void HistoryStore::reportNotRecorded()
{
    // With the data disk full a capture still says "Saved": the user must hear that the history
    // will not list it.
    qCWarning(lcHistory) << "KivShell: a shot was not recorded in the history";
    const auto toast = Kiv::shared().toast;
    if (!toast)
        return;
    toast(Lang::pick(QStringLiteral("History could not record this shot"),
              QStringLiteral("Lịch sử không ghi lại được ảnh này")),
        Lang::pick(QStringLiteral(
                       "Any file you saved is kept, but the history cannot be written (is the disk full?)."),
            QStringLiteral("Tệp bạn đã lưu vẫn còn, nhưng không ghi được lịch sử (ổ đĩa đầy?).")),
        KivMood::error);
}

void HistoryStore::recordWritten(const HistoryRecord& values, bool backgroundOCR,
    const HistoryRecorder::Outcome& outcome, const Summary& summary, const QImage& indexImage)
{
    if (outcome.thumbnailReplaced)
        ThumbnailCache::shared().remove(outcome.thumbnailPath);
    if (outcome.privateCopyError) {
        // The only copy of an unsaved shot could not be kept: say so instead of listing a row that
        // cannot be opened.
        qCWarning(lcHistory).noquote()
            << QStringLiteral("KivShell: private copy not written: ") + *outcome.privateCopyError;
        const auto toast = Kiv::shared().toast;
        toast(Lang::pick(QStringLiteral("Could not keep a copy in History"),
                  QStringLiteral("Không giữ được bản sao trong Lịch sử")),
            Lang::pick(QStringLiteral("The shot was not saved to a file, and its copy could not be written."),
                QStringLiteral("Ảnh chưa được lưu thành tệp và không ghi được bản sao.")),
            KivMood::error);
    } else if (!outcome.written) {
        reportNotRecorded();
    }
    recentEntries = summary.recent;
    count = summary.count;
    applicationNames = summary.appNames;
    dayStart = summary.dayStart;
    dayCount = summary.dayCount;
    // Without a recogniser the image is not held in memory: the row waits unindexed and is read
    // from its file once one is installed.
    if (backgroundOCR && outcome.written && outcome.body.isEmpty() && indexText && !indexImage.isNull())
        enqueueForIndexing(values.id, indexImage);
    NotificationCenter::defaultCenter().post(KivShellHistoryDidChange);
    indexTick();
}
