// The search window over a large history: from the start of a run to its results being applied
// (the store's query with snippets, limit 600), the same with a newer keystroke arriving while a
// slow run is under way, laying out and painting 600 results, decoding one thumbnail, the longest
// main-thread stall while typing and scrolling; and Home from show() to the screen.
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeWindowController.h"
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
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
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

// The user types a query a letter at a time (every 90 ms, the searches debounced on the real clock)
// and scrolls the grid meanwhile, over the large history: the longest gap between 5-ms ticks of the
// main thread ("maxStallMs", target 8).
void BM_SearchTypingAndScrollingStall(benchmark::State& state)
{
    HistoryStore& store = SearchHistoryData::store();
    SearchModel::Sources sources;
    sources.now = [] { return benchNow(); };
    sources.observe = false;
    sources.search = [&store](const SearchModel::Request& request, std::function<bool()> superseded,
                         std::function<void(QList<HistoryEntry>, QStringList)> completion) {
        store.search(
            request.query, request.app, request.since, request.annotatedOnly, request.limit,
            [&store, completion](QList<HistoryEntry> rows) { completion(rows, store.appNames()); },
            superseded);
    };
    SearchModel model(sources);
    SearchView view(model, AppSettings::shared());
    view.resize(760, 540);
    view.show();
    model.run();
    const QString typed = word(40) + QLatin1Char(' ') + word(150);
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 gap = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        tick.start();
        int letters = 0;
        QTimer typing;
        typing.setInterval(90);
        QObject::connect(&typing, &QTimer::timeout, [&] {
            if (letters < typed.size())
                view.field()->setText(typed.left(++letters));
            if (QScrollBar* bar = view.grid()->verticalScrollBar())
                bar->setValue(bar->value() + 40 > bar->maximum() ? 0 : bar->value() + 40);
        });
        typing.start();
        while (clock.elapsed() < 90 * (typed.size() + 8))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, static_cast<double>(gap));
        view.field()->clear();
        QCoreApplication::processEvents();
    }
    state.counters["maxStallMs"] = longest;
}
BENCHMARK(BM_SearchTypingAndScrollingStall)->Unit(benchmark::kMillisecond)->Iterations(3);

// Home from show() to its first frame on the screen, after the warm-up the program runs at start;
// each iteration builds a fresh window, with eight recent shots whose thumbnails are cached.
void BM_HomeShowAfterPrewarm(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeThumbnail(dir);
    ThumbnailCache::shared().insert(path, ThumbnailLoader::decode(path));
    QList<HistoryEntry> shots;
    for (int i = 0; i < 8; ++i) {
        HistoryEntry entry;
        entry.id = QString::number(i);
        entry.date = benchNow().addSecs(-i * 600);
        entry.thumbnailURL = path;
        shots.append(entry);
    }
    HomeWindowController::prewarm();
    for (auto _ : state) {
        HomeModel::Sources sources;
        sources.granted = [] { return true; };
        sources.launchAtLogin = [] { return false; };
        sources.recentHistory = [shots] { return shots; };
        sources.recentTexts = [] { return QList<RecentTextItem>(); };
        HomeWindowController::Options options;
        options.model = std::make_unique<HomeModel>(sources);
        options.editing.start = [](HotkeyAction) {};
        HomeWindowController controller(std::move(options));
        QElapsedTimer timer;
        timer.start();
        controller.show();
        QWindow* window = controller.window()->windowHandle();
        while (!(window && window->isExposed()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::processEvents();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        controller.close();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_HomeShowAfterPrewarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
