/*
 * Builds a large search history on disk from seeded word choices and opens it for benchmarks.
 * store() looks in benchFolder() for a marker file; when it is missing, buildSearchHistory() fills
 * a new database and writes the marker last, and either way a HistoryStore is then opened over the
 * folder. The vocabulary and the texts come from fixed seeds, so a later process knows the words
 * that a kept history holds.
 */
#include "SearchHistoryData.h"

#include "KivShell/History/HistoryDatabase.h"
#include "Platform/Numbers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace SearchHistoryData {

// Words of a mixed English and Vietnamese look, each distinct.
static std::vector<QString> makeVocabulary()
{
    static const char* const onsets[] = { "b", "c", "ch", "d", "đ", "g", "h", "k", "kh", "l", "m", "n", "ng",
        "nh", "p", "ph", "qu", "r", "s", "t", "th", "tr", "v", "x" };
    static const char* const rhymes[] = { "a", "á", "à", "ả", "ã", "ạ", "an", "ang", "anh", "ao", "ay", "ắt",
        "âm", "ân", "e", "é", "en", "eo", "ê", "ết", "i", "ích", "in", "inh", "o", "ó", "oa", "oá", "oi",
        "on", "ong", "ô", "ối", "ơ", "ơn", "ới", "u", "ú", "ua", "un", "ung", "ư", "ưa", "ước", "ương", "y",
        "ý", "ent", "ice", "ort", "ing", "er" };
    std::vector<QString> words;
    QSet<QString> seen;
    // Another seed would give words that a kept history was not built from.
    QRandomGenerator random(20240512);
    while (static_cast<int>(words.size()) < vocabularySize) {
        QString word;
        const int syllables = 1 + static_cast<int>(random.bounded(3));
        for (int i = 0; i < syllables; ++i) {
            word += QString::fromUtf8(onsets[random.bounded(static_cast<int>(std::size(onsets)))]);
            word += QString::fromUtf8(rhymes[random.bounded(static_cast<int>(std::size(rhymes)))]);
        }
        if (!seen.contains(word)) {
            seen.insert(word);
            words.push_back(word);
        }
    }
    return words;
}

const std::vector<QString>& vocabulary()
{
    static const std::vector<QString> words = makeVocabulary();
    return words;
}

QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("VANTLE_BENCH_DIR");
    const QString base = chosen.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/vantle-bench")
        : chosen;
    // A finished folder is reused as it stands, so changed data needs another name here or the old
    // folder deleted.
    return base + QStringLiteral("/history-100k-v1");
}

// Builds the history once: text drawn from the vocabulary with word frequencies that fall off as
// in natural text (Zipf), one shot a minute, five applications.
void buildSearchHistory(const QString& folder)
{
    QDir().mkpath(folder);
    // A build that stopped before the marker may have left a database; it is dropped, not added
    // to.
    QFile::remove(folder + QStringLiteral("/history.sqlite"));
    auto db = HistoryDatabase::openWritable(folder);
    const bool hasFTS = HistoryDatabase::createSchema(*db);
    HistoryDatabase::migrate(*db, hasFTS);
    const std::vector<QString>& words = vocabulary();
    std::vector<double> cumulative(words.size());
    double sum = 0;
    // Running sums of 1 / (rank + 1): 1, 1.5, 1.833 and so on, so each word owns a stretch as long
    // as its weight.
    for (size_t rank = 0; rank < words.size(); ++rank)
        cumulative[rank] = (sum += 1.0 / static_cast<double>(rank + 1));
    QRandomGenerator random(7);
    static const char* const apps[] = { "Safari", "Mail", "Code", "Zalo", "Excel" };
    db->exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < shotCount; ++i) {
        QString body;
        body.reserve(wordsPerShot * 8);
        for (int w = 0; w < wordsPerShot; ++w) {
            // Finds the first running sum not below the pick: a pick of 1.2 lies between 1 and 1.5
            // and gives rank 1, the second word.
            const double pick = random.generateDouble() * sum;
            const size_t rank = static_cast<size_t>(
                std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
            body += words[std::min(rank, words.size() - 1)];
            body += (w % 12 == 11) ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        const QString id = UuidText::text(QUuid::createUuid());
        // 5 and 97 share no factor, so a pair of application and window returns only after 485
        // shots.
        const QString app = QLatin1String(apps[i % 5]);
        const QString window = QStringLiteral("Window %1").arg(i % 97);
        using Value = SQLiteDB::Value;
        // Marked as indexed (1), since the text is inserted directly below.
        db->run(
            QStringLiteral("INSERT INTO shots(id, path, thumb, date, app, window, w, h, indexed, private) "
                           "VALUES(?,?,?,?,?,?,1600,1000,1,0)"),
            { Value::text(id), Value::text(QStringLiteral("/home/u/Pictures/Vantle/%1.png").arg(i)),
                Value::text(folder + QStringLiteral("/Thumbs/") + id + QStringLiteral(".jpg")),
                Value::real(shotDate(i)), Value::text(app), Value::text(window) });
        db->run(
            QStringLiteral("INSERT INTO shot_text(rowid, id, body, app, window, fold) VALUES(?,?,?,?,?,?)"),
            { Value::integer(i + 1), Value::text(id), Value::text(body), Value::text(app),
                Value::text(window), Value::text(HistoryDatabase::fold(body, window)) });
        // Commits in batches of 5,000 shots. The last batch ends at i = 99,999 and opens an empty
        // transaction, which the COMMIT after the loop closes.
        if (i % 5000 == 4999) {
            db->exec(QStringLiteral("COMMIT"));
            db->exec(QStringLiteral("BEGIN"));
        }
    }
    db->exec(QStringLiteral("COMMIT"));
    db->exec(QStringLiteral("INSERT INTO shot_text(shot_text) VALUES('optimize')"));
    db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Written last, and only its existence is tested, so an interrupted first build is done again.
    QFile marker(folder + QStringLiteral("/complete"));
    marker.open(QIODevice::WriteOnly);
}

HistoryStore& store()
{
    // Created on the first call and never deleted, so the reference stays good until the process
    // ends.
    static HistoryStore* store = [] {
        const QString folder = benchFolder();
        if (!QFile::exists(folder + QStringLiteral("/complete")))
            buildSearchHistory(folder);
        HistoryStore::Options options;
        options.dir = folder;
        auto* created = new HistoryStore(options);
        created->flush();
        return created;
    }();
    return *store;
}

} // namespace SearchHistoryData
