/*
 * Searches the history over read connections, apart from the write queue. One form blocks its
 * caller and returns the entries; the other works in the background, takes filters, may be
 * abandoned midway, and delivers on the main thread, where it can also renew the list of
 * application names. HistorySearch does the matching for both.
 */
#include "HistoryStore.h"

#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/HistorySearch.h"
#include "KivShell/History/SQLiteDB.h"

QStringList HistoryStore::searchTokens(const QString& query)
{
    return HistorySearch::searchTokens(query);
}

QList<HistoryEntry> HistoryStore::search(const QString& query, int limit)
{
    QList<HistoryEntry> entries;
    readers.sync([&](HistoryReadLanes::Connection& connection) {
        if (connection.db)
            entries = HistorySearch::run(*connection.db, fullText, query, {}, limit);
    });
    return entries;
}

void HistoryStore::search(const QString& query, const QString& appName, std::optional<QDateTime> since,
    bool annotatedOnly, int limit, std::function<void(QList<HistoryEntry>)> completion,
    std::function<bool()> abandoned)
{
    const HistorySearch::Filters filters { appName, since, annotatedOnly };
    readers.async(
        [this, query, filters, limit, completion = std::move(completion), abandoned](
            HistoryReadLanes::Connection* connection) {
            QList<HistoryEntry> entries;
            // Unset keeps the names already held; an empty list, set when the connection has no
            // database, clears them.
            std::optional<QStringList> names;
            const auto dropped = [&abandoned] { return abandoned && abandoned(); };
            if (connection && !connection->db) {
                names = QStringList();
            } else if (connection && !dropped()) {
                SQLiteDB& db = *connection->db;
                db.setInterruptCheck(abandoned);
                // The second connection stops as soon as this one when a newer keystroke comes.
                const HistorySearch::Beside beside
                    = [connection, abandoned](std::function<bool(SQLiteDB&)> job) {
                          return connection->beside([abandoned, job = std::move(job)](SQLiteDB& other) {
                              other.setInterruptCheck(abandoned);
                              const bool done = job(other);
                              other.setInterruptCheck({});
                              return done;
                          });
                      };
                entries = HistorySearch::run(db, fullText, query, filters, limit, beside);
                // The connection serves later searches too: left in place, this check could cut
                // them short. Taken off here, it cannot interrupt the reading of names below
                // either.
                db.setInterruptCheck({});
                // A search cut short knows no names; the ones from before stay. Listing them reads
                // every shot, so they are read again only when the database changed since (a write
                // of this process or of another one).
                const std::optional<qint64> version = HistoryDatabase::dataVersion(db);
                if (!dropped() && (!version || version != connection->namesReadAt)) {
                    names = HistoryDatabase::readAppNames(db);
                    // This version was taken before the names were read. If it was 7 and a write
                    // lands during the reading, 7 is kept, so the next search on this connection
                    // sees a different number and reads them again.
                    connection->namesReadAt = version;
                }
            }
            // A search dropped midway still calls completion, with whatever entries it has,
            // perhaps none.
            onMain([this, entries, names, completion] {
                if (names)
                    applicationNames = *names;
                if (completion)
                    completion(entries);
            });
        },
        abandoned);
}
