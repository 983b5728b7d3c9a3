// The search window over a large history: from the start of a run to its results being applied
// (the store's query with snippets, limit 600), the same with a newer keystroke arriving while a
// slow run is under way, laying out and painting 600 results, and decoding one thumbnail.
#include "KivShell/Search/SearchModel.h"
#include "KivShell/Search/SearchView.h"
#include "KivShell/ThumbnailCache.h"
#include "KivShell/ThumbnailLoader.h"
#include "bench/support/SearchHistoryData.h"

#include "KivKit/Settings/AppSettings.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageWriter>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Delayed work never runs: each measured run is started by the benchmark itself.
class StillClock : public KitClock {
public:
    double now() const override { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }
    Task after(double, std::function<void()>) override { return makeTask(); }
    StillClock() { timer.start(); }

private:
    QElapsedTimer timer;
};

StillClock& stillClock()
{
    static StillClock clock;
    return clock;
}

// The moment of the newest shot, so that the date filters keep part of the history.
QDateTime benchNow()
{
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(SearchHistoryData::shotDate(SearchHistoryData::shotCount - 1) * 1000.0)
        + 3600000);
}

std::unique_ptr<SearchModel> makeModel()
{
    HistoryStore& store = SearchHistoryData::store();
    SearchModel::Sources sources;
    sources.clock = &stillClock();
    sources.now = [] { return benchNow(); };
    sources.observe = false;
    sources.search = [&store](const SearchModel::Request& request, std::function<bool()> superseded,
                         std::function<void(QList<HistoryEntry>, QStringList)> completion) {
        store.search(
            request.query, request.app, request.since, request.annotatedOnly, request.limit,
            [&store, completion](QList<HistoryEntry> rows) { completion(rows, store.appNames()); },
            superseded);
    };
    return std::make_unique<SearchModel>(sources);
}

// Runs the model once and waits for its results; the seconds from the start to the apply.
double timedRun(SearchModel& model)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&model, &SearchModel::resultsChanged, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    model.run();
    loop.exec();
    QObject::disconnect(connection);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

QString word(int rank, int letters = 0)
{
    const QString& whole = SearchHistoryData::vocabulary()[static_cast<size_t>(rank)];
    return letters > 0 ? whole.left(letters) : whole;
}

enum Query {
    emptyQuery,
    appAndWeek,
    twoRareWords,
    twoMiddleWords,
    oneThreeLetterPrefix,
    twoTwoLetterPrefixes
};

void BM_SearchRunToApply(benchmark::State& state)
{
    auto model = makeModel();
    switch (static_cast<Query>(state.range(0))) {
    case emptyQuery:
        break;
    case appAndWeek:
        model->setApp(QStringLiteral("Safari"));
        model->setDate(DateFilter::week);
        break;
    case twoRareWords:
        model->setQuery(word(4000) + QLatin1Char(' ') + word(6000));
        break;
    case twoMiddleWords:
        model->setQuery(word(150) + QLatin1Char(' ') + word(250));
        break;
    case oneThreeLetterPrefix:
        model->setQuery(word(400, 3));
        break;
    case twoTwoLetterPrefixes:
        model->setQuery(word(40, 2) + QLatin1Char(' ') + word(60, 2));
        break;
    }
    timedRun(*model); // the first run warms the page cache
    for (auto _ : state)
        state.SetIterationTime(timedRun(*model));
    state.counters["results"] = static_cast<double>(model->results().size());
}
BENCHMARK(BM_SearchRunToApply)
    ->ArgName("query")
    ->DenseRange(emptyQuery, twoTwoLetterPrefixes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A slow run (two 2-letter prefixes) is under way when the user types on: the time from the
// newer run's start (an empty query) to its results.
void BM_SearchNewerKeystrokeWhileSlowRun(benchmark::State& state)
{
    auto model = makeModel();
    const QString slow = word(40, 2) + QLatin1Char(' ') + word(60, 2);
    for (auto _ : state) {
        model->setQuery(slow);
        model->run();
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        model->setQuery(QString());
        state.SetIterationTime(timedRun(*model));
    }
}
BENCHMARK(BM_SearchNewerKeystrokeWhileSlowRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

QByteArray thumbnailBytes()
{
    QImage image(360, 225, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    for (int y = 10; y < 225; y += 9)
        painter.fillRect(QRect(12, y, 120 + (y * 13) % 200, 4), QColor(40, 44, 52));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 75);
    return bytes;
}

// A 360-pixel history thumbnail written into the folder; its path.
QString writeThumbnail(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("t.jpg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(thumbnailBytes());
    return path;
}

void BM_ThumbnailDecode(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeThumbnail(dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(ThumbnailLoader::decode(path));
}
BENCHMARK(BM_ThumbnailDecode)->Unit(benchmark::kMillisecond);

// Applying 600 results to the window and painting what is visible, thumbnails already cached.
void BM_SearchApplyAndPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeThumbnail(dir);
    QList<HistoryEntry> rows;
    for (int i = 0; i < 600; ++i) {
        HistoryEntry entry;
        entry.id = QString::number(i);
        entry.date = benchNow().addSecs(-i * 60);
        entry.appName = QStringLiteral("Safari");
        entry.thumbnailURL = path;
        entry.snippet = QStringLiteral("…hoá đơn tháng năm, công ty cổ phần invoice total due…");
        entry.isAnnotated = i % 3 == 0;
        rows.append(entry);
    }
    ThumbnailCache::shared().insert(path, ThumbnailLoader::decode(path));
    bool flip = false;
    SearchModel::Sources sources;
    sources.clock = &stillClock();
    sources.observe = false;
    sources.search = [&rows, &flip](const SearchModel::Request&, std::function<bool()>,
                         std::function<void(QList<HistoryEntry>, QStringList)> completion) {
        // Alternate between two result lists so that every apply replaces the grid.
        flip = !flip;
        completion(flip ? rows : rows.mid(1), { QStringLiteral("Safari") });
    };
    SearchModel model(sources);
    model.setQuery(QStringLiteral("cong invoice"));
    SearchView view(model, AppSettings::shared());
    view.resize(760, 540);
    view.show();
    QCoreApplication::processEvents();
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        model.run();
        view.render(&canvas);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SearchApplyAndPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
