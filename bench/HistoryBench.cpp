// The history's two hot paths: recording a shot (the part that runs on the main thread, and the
// whole recording until its row is written) and a two-word prefix search over a large history.
//
// The search history (100,000 shots of about 500 words each) takes a while to build; it is kept
// in $VANTLE_BENCH_DIR (default: the cache folder's "vantle-bench") and reused by later runs.
#include "KivShell/HistoryDatabase.h"
#include "KivShell/HistoryStore.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/Numbers.h"

#include "BenchImages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// --- Recording ---

struct RecordingFixture {
    QTemporaryDir dir;
    std::unique_ptr<HistoryStore> store;
    QImage image;

    RecordingFixture(int width, int height)
        : image(BenchImages::uiLike(width, height))
    {
        HistoryStore::Options options;
        options.dir = dir.filePath(QStringLiteral("data"));
        options.temporaryFolder = dir.filePath(QStringLiteral("tmp"));
        store = std::make_unique<HistoryStore>(options);
        store->flush();
        QCoreApplication::sendPostedEvents();
    }

    ShotPtr newShot() const
    {
        auto shot = std::make_shared<Shot>(image, 2.0);
        shot->context.appName = QStringLiteral("Safari");
        shot->context.windowTitle = QStringLiteral("Hoá đơn tháng 5 — Inbox");
        return shot;
    }
};

// What the caller's (main) thread spends in HistoryStore::record: copying the shot's values,
// classifying its file and queueing the write.
void BM_RecordCallerSide(benchmark::State& state)
{
    RecordingFixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        const ShotPtr shot = fixture.newShot();
        QElapsedTimer timer;
        timer.start();
        fixture.store->record(shot);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        fixture.store->flush();
        QCoreApplication::sendPostedEvents();
    }
}
// Each iteration also waits for the write, so the count is fixed rather than grown to fill a time.
BENCHMARK(BM_RecordCallerSide)
    ->Args({ 1600, 1000 })
    ->Args({ 2880, 1800 })
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMicrosecond);

// What the main thread spends when the write is done: taking the new lists, posting the change
// and the indexing tick.
void BM_RecordMainThreadCompletion(benchmark::State& state)
{
    RecordingFixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        fixture.store->record(fixture.newShot());
        fixture.store->flush();
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendPostedEvents();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_RecordMainThreadCompletion)
    ->Args({ 1600, 1000 })
    ->Args({ 2880, 1800 })
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMicrosecond);

// The whole recording of an unsaved shot: private PNG copy, JPEG thumbnail, row, text row, the
// private-copy limit and the lists, until the main thread has taken them.
void BM_RecordTotal(benchmark::State& state)
{
    RecordingFixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        fixture.store->record(fixture.newShot());
        fixture.store->flush();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_RecordTotal)
    ->Args({ 1600, 1000 })
    ->Args({ 2880, 1800 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- Search over a large history ---

constexpr int shotCount = 100000;
constexpr int wordsPerShot = 500;
constexpr int vocabularySize = 30000;

// Words of a mixed English and Vietnamese look, each distinct.
std::vector<QString> makeVocabulary()
{
    static const char* const onsets[] = { "b", "c", "ch", "d", "đ", "g", "h", "k", "kh", "l", "m", "n", "ng",
        "nh", "p", "ph", "qu", "r", "s", "t", "th", "tr", "v", "x" };
    static const char* const rhymes[] = { "a", "á", "à", "ả", "ã", "ạ", "an", "ang", "anh", "ao", "ay", "ắt",
        "âm", "ân", "e", "é", "en", "eo", "ê", "ết", "i", "ích", "in", "inh", "o", "ó", "oa", "oá", "oi",
        "on", "ong", "ô", "ối", "ơ", "ơn", "ới", "u", "ú", "ua", "un", "ung", "ư", "ưa", "ước", "ương", "y",
        "ý", "ent", "ice", "ort", "ing", "er" };
    std::vector<QString> words;
    QSet<QString> seen;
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
    return base + QStringLiteral("/history-100k-v1");
}

// Builds the history once: text drawn from the vocabulary with word frequencies that fall off as
// in natural text (Zipf), one shot a minute, five applications.
void buildSearchHistory(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/history.sqlite"));
    auto db = HistoryDatabase::openWritable(folder);
    const bool hasFTS = HistoryDatabase::createSchema(*db);
    HistoryDatabase::migrate(*db, hasFTS);
    const std::vector<QString>& words = vocabulary();
    std::vector<double> cumulative(words.size());
    double sum = 0;
    for (size_t rank = 0; rank < words.size(); ++rank)
        cumulative[rank] = (sum += 1.0 / static_cast<double>(rank + 1));
    QRandomGenerator random(7);
    static const char* const apps[] = { "Safari", "Mail", "Code", "Zalo", "Excel" };
    db->exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < shotCount; ++i) {
        QString body;
        body.reserve(wordsPerShot * 8);
        for (int w = 0; w < wordsPerShot; ++w) {
            const double pick = random.generateDouble() * sum;
            const size_t rank = static_cast<size_t>(
                std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
            body += words[std::min(rank, words.size() - 1)];
            body += (w % 12 == 11) ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        const QString id = UuidText::text(QUuid::createUuid());
        const QString app = QLatin1String(apps[i % 5]);
        const QString window = QStringLiteral("Window %1").arg(i % 97);
        using Value = SQLiteDB::Value;
        db->run(
            QStringLiteral("INSERT INTO shots(id, path, thumb, date, app, window, w, h, indexed, private) "
                           "VALUES(?,?,?,?,?,?,1600,1000,1,0)"),
            { Value::text(id), Value::text(QStringLiteral("/home/u/Pictures/Vantle/%1.png").arg(i)),
                Value::text(folder + QStringLiteral("/Thumbs/") + id + QStringLiteral(".jpg")),
                Value::real(1.6e9 + i * 60.0), Value::text(app), Value::text(window) });
        db->run(
            QStringLiteral("INSERT INTO shot_text(rowid, id, body, app, window, fold) VALUES(?,?,?,?,?,?)"),
            { Value::integer(i + 1), Value::text(id), Value::text(body), Value::text(app),
                Value::text(window), Value::text(HistoryDatabase::fold(body, window)) });
        if (i % 5000 == 4999) {
            db->exec(QStringLiteral("COMMIT"));
            db->exec(QStringLiteral("BEGIN"));
        }
    }
    db->exec(QStringLiteral("COMMIT"));
    db->exec(QStringLiteral("INSERT INTO shot_text(shot_text) VALUES('optimize')"));
    db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QFile marker(folder + QStringLiteral("/complete"));
    marker.open(QIODevice::WriteOnly);
}

HistoryStore& searchStore()
{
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

// Two prefixes typed by the user: `first` and `second` are vocabulary ranks (smaller is more
// frequent), `letters` how much of each word is typed (0: all of it).
void BM_SearchTwoWordPrefix(benchmark::State& state)
{
    HistoryStore& store = searchStore();
    const auto typed = [&](int rank) {
        const QString& word = vocabulary()[static_cast<size_t>(rank)];
        const int letters = static_cast<int>(state.range(2));
        return letters > 0 ? word.left(letters) : word;
    };
    const QString query = typed(static_cast<int>(state.range(0))) + QLatin1Char(' ')
        + typed(static_cast<int>(state.range(1)));
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<HistoryEntry> entries = store.search(query, 60);
        found = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["results"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchTwoWordPrefix)
    ->ArgNames({ "rank1", "rank2", "letters" })
    ->Args({ 40, 60, 0 }) // two common words
    ->Args({ 400, 600, 0 }) // two words of middling frequency
    ->Args({ 400, 600, 3 }) // their first three letters
    ->Args({ 4000, 6000, 0 }) // two rare words
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
