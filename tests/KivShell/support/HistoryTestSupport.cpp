/*
 * Gives history tests a store they can drive step by step and look into from outside. The fixture
 * lays out folders under a temporary root and opens a store over them with a clock the test sets.
 * Recording goes through the store and then settles it, so that a separate database connection
 * finds the rows written. Log lines are caught through Qt's process-wide message handler into one
 * shared list guarded by a mutex.
 */
#include "HistoryTestSupport.h"

#include "KivShell/History/HistoryDatabase.h"

#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>

namespace HistoryTestSupport {

namespace {
std::mutex logMutex;
// Qt's message handler is a plain function with no object to reach, so the lines live here. Null
// means that no capture is active, and there is room for one capture at a time.
QStringList* logLines = nullptr;
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(logMutex);
    logLines = new QStringList;
    // Installed once the list exists; the handler it replaces is kept for the destructor.
    previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    // The old handler returns before the list is deleted. A message already on its way from
    // another thread then finds a null list under the lock and is dropped.
    qInstallMessageHandler(previous);
    std::lock_guard lock(logMutex);
    delete logLines;
    logLines = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(logMutex);
    if (logLines)
        logLines->append(message);
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(logMutex);
    return logLines ? *logLines : QStringList();
}

bool LogCapture::contains(const QString& text) const
{
    // lines() takes the lock itself and returns a copy, so this must not hold the mutex, which is
    // not recursive.
    for (const QString& line : lines()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

QImage sampleImage(int width, int height, bool photo)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (photo) {
        // The fixed seed gives the same noise on each run.
        QRandomGenerator random(42);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = qRgb(random.bounded(256), random.bounded(256), random.bounded(256));
        }
        return image;
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    // Two opposite quarters are coloured and the rest stays white: at 100 by 60, the dark one
    // covers 50 by 30 from the top left and the orange one starts at (50, 30).
    painter.fillRect(QRect(0, 0, width / 2, height / 2), QColor(20, 33, 61));
    painter.fillRect(QRect(width / 2, height / 2, width / 2, height / 2), QColor(255, 107, 61));
    return image;
}

std::unique_ptr<SQLiteDB> inspect(const QString& folder)
{
    return SQLiteDB::open(folder + QLatin1Char('/') + HistoryDatabase::fileName(), false);
}

SQLiteDB::Value scalar(SQLiteDB& db, const QString& sql, const SQLiteDB::Params& params)
{
    const SQLiteDB::Rows rows = db.query(sql, params);
    if (rows.isEmpty() || rows.first().isEmpty())
        return SQLiteDB::Value::null();
    // Takes the first value in the row's own order, so the query should select a single column.
    return rows.first().constBegin().value();
}

std::unique_ptr<HistoryStore> openStore(HistoryStore::Options options)
{
    auto store = std::make_unique<HistoryStore>(std::move(options));
    settle(*store);
    return store;
}

void settle(HistoryStore& store)
{
    // Main-thread work may queue more work in the store, so one pass is not enough; three rounds
    // follow such a chain.
    for (int round = 0; round < 3; ++round) {
        store.flush();
        TestSupport::drainMainQueue();
    }
}

StoreFixture::StoreFixture()
    : clock(QDateTime::currentDateTimeUtc())
{
    QDir().mkpath(temporaryFolder());
    QDir().mkpath(powerFolder());
    QDir().mkpath(picturesFolder());
}

StoreFixture::~StoreFixture()
{
    store.reset();
}

HistoryStore::Options StoreFixture::options() const
{
    HistoryStore::Options options;
    options.dir = dataFolder();
    options.temporaryFolder = temporaryFolder();
    options.powerSupplyRoot = powerFolder();
    // Reads the clock at each call, so moving it in a test moves the store's time. The fixture
    // must outlive the store.
    options.now = [this] { return clock; };
    return options;
}

void StoreFixture::open(HistoryStore::Options chosen)
{
    // The old store is closed before another opens over the same folder.
    store.reset();
    store = openStore(std::move(chosen));
}

void StoreFixture::recordUnsaved(const QString& id, double date, const QImage& image, bool backgroundOCR)
{
    store->record(unsavedRecord(id, image, date), backgroundOCR);
    settle(*store);
}

QString StoreFixture::recordSaved(const QString& id, double date, const QImage& image, const QString& name)
{
    const QString file = picturesFolder() + QLatin1Char('/') + name;
    // The file is written before the shot is recorded, so the path already exists when the store
    // gets it. The suffix of the name picks the image format.
    image.save(file);
    HistoryRecord record = unsavedRecord(id, image, date);
    record.savedFile = file;
    store->record(record, false);
    settle(*store);
    return file;
}

std::unique_ptr<SQLiteDB> StoreFixture::inspect() const
{
    return HistoryTestSupport::inspect(dataFolder());
}

HistoryRecord unsavedRecord(const QString& id, const QImage& image, double date, double scale)
{
    HistoryRecord record;
    record.id = id;
    record.image = image;
    record.scale = scale;
    record.date = date;
    return record;
}

} // namespace HistoryTestSupport
