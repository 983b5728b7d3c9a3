#pragma once

#include "KivShell/History/HistoryStore.h"
#include "KivShell/History/SQLiteDB.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

#include <ostream>

// Readable strings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace HistoryTestSupport {

// Collects the lines logged while it exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& text) const;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message);
    QtMessageHandler previous;
};

// An image with some structure (so that encoders and the photo test see real content).
QImage sampleImage(int width, int height, bool photo = false);

// A plain connection to the history file in `folder`, for looking at what the store wrote.
std::unique_ptr<SQLiteDB> inspect(const QString& folder);

// One value of the first row of a query, for short assertions.
SQLiteDB::Value scalar(SQLiteDB& db, const QString& sql, const SQLiteDB::Params& params = {});

// A store over `folder` whose start-up work has finished and whose lists are in place.
std::unique_ptr<HistoryStore> openStore(HistoryStore::Options options);

// Waits for the store's queued work and the main-thread work it queued in turn.
void settle(HistoryStore& store);

// A temporary data folder with a store over it, a settable clock and an empty power-supply folder
// (a desktop: background work allowed).
class StoreFixture {
public:
    StoreFixture();
    ~StoreFixture();

    QTemporaryDir root;
    QDateTime clock;
    std::unique_ptr<HistoryStore> store;

    QString dataFolder() const { return root.filePath(QStringLiteral("data")); }
    QString temporaryFolder() const { return root.filePath(QStringLiteral("tmp")); }
    QString powerFolder() const { return root.filePath(QStringLiteral("power_supply")); }
    QString picturesFolder() const { return root.filePath(QStringLiteral("Pictures")); }
    double now() const { return static_cast<double>(clock.toMSecsSinceEpoch()) / 1000.0; }

    HistoryStore::Options options() const;
    // (Re)opens the store and waits for its start-up work.
    void open(HistoryStore::Options chosen);
    void open() { open(options()); }
    void close() { store.reset(); }

    // Records and waits until the row is written and the lists are updated.
    void recordUnsaved(const QString& id, double date, const QImage& image, bool backgroundOCR = false);
    // Writes a file into the pictures folder and records the shot as saved there; the file.
    QString recordSaved(const QString& id, double date, const QImage& image, const QString& name);
    std::unique_ptr<SQLiteDB> inspect() const;
};

// A record of an unsaved shot with the given id and image.
HistoryRecord unsavedRecord(const QString& id, const QImage& image, double date, double scale = 1.0);

} // namespace HistoryTestSupport
