// The history's two hot paths: recording a shot (the part that runs on the main thread, and the
// whole recording until its row is written) and a two-word prefix search over a large history.
//
// The search history (100,000 shots of about 500 words each) takes a while to build; it is kept
// in $VANTLE_BENCH_DIR (default: the cache folder's "vantle-bench") and reused by later runs.
#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/HistoryStore.h"
#include "bench/support/SearchHistoryData.h"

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

// Two prefixes typed by the user: `first` and `second` are vocabulary ranks (smaller is more
// frequent), `letters` how much of each word is typed (0: all of it).
void BM_SearchTwoWordPrefix(benchmark::State& state)
{
    HistoryStore& store = SearchHistoryData::store();
    const auto typed = [&](int rank) {
        const QString& word = SearchHistoryData::vocabulary()[static_cast<size_t>(rank)];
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
