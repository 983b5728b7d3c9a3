// The search window over a large history: from the start of a run to its results being applied
// (the store's query with snippets, limit 600), the same with a newer keystroke arriving while a
// slow run is under way, laying out and painting 600 results, decoding one thumbnail, the longest
// main-thread stall while typing and scrolling; and Home from show() to the screen.
#include "KivShell/History/HistoryDatabase.h"
#include "KivShell/History/HistorySearch.h"
#include "KivShell/History/SQLiteDB.h"
#include "KivShell/History/ThumbnailCache.h"
#include "KivShell/History/ThumbnailLoader.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeWindowController.h"
#include "KivShell/Search/SearchModel.h"
#include "KivShell/Search/SearchView.h"
#include "bench/support/SearchHistoryData.h"

#include "BenchTimes.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/SerialQueue.h"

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

#include <atomic>
#include <future>
#include <memory>
#include <vector>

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

// The searches under way in the store, and when the newest one's work began on a read queue.
struct SearchTrace {
    std::atomic<int> underway { 0 };
    std::atomic<qint64> startedNs { -1 };
    QElapsedTimer timer;
    SearchTrace() { timer.start(); }
};

SearchTrace& searchTrace()
{
    static SearchTrace trace;
    return trace;
}

// Waits until no search is under way in the store, so that one measured case never runs beside
// the abandoned work of the one before.
void waitForIdleStore()
{
    while (searchTrace().underway.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A model over the large history through the shared store, as the window's search runs it; the
// real clock unless one is given.
SearchModel::Sources storeSources(KitClock* clock = nullptr)
{
    HistoryStore& store = SearchHistoryData::store();
    SearchModel::Sources sources;
    sources.clock = clock;
    sources.now = [] { return benchNow(); };
    sources.observe = false;
    sources.search = [&store](const SearchModel::Request& request, std::function<bool()> superseded,
                         std::function<void(QList<HistoryEntry>, QStringList)> completion) {
        SearchTrace& trace = searchTrace();
        ++trace.underway;
        // The store asks first thing when the work begins on a read queue.
        auto first = std::make_shared<std::atomic<bool>>(true);
        auto traced = [&trace, first, superseded] {
            if (first->exchange(false))
                trace.startedNs = trace.timer.nsecsElapsed();
            return superseded();
        };
        store.search(
            request.query, request.app, request.since, request.annotatedOnly, request.limit,
            [&store, &trace, completion](QList<HistoryEntry> rows) {
                --trace.underway;
                completion(rows, store.appNames());
            },
            traced);
    };
    return sources;
}

std::unique_ptr<SearchModel> makeModel()
{
    return std::make_unique<SearchModel>(storeSources(&stillClock()));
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

// Which share of the shots (percent) hold every word of the query, each as a prefix as the
// search reads it.
double shotShare(const QString& query)
{
    QStringList terms;
    for (const QString& one : HistoryStore::searchTokens(query))
        terms.append(QLatin1Char('"') + one + QStringLiteral("\"*"));
    const auto db = HistoryDatabase::openReadOnly(SearchHistoryData::benchFolder());
    const SQLiteDB::Rows rows
        = db->query(QStringLiteral("SELECT count(*) AS n FROM shot_text WHERE shot_text MATCH ?"),
            { SQLiteDB::Value::text(terms.join(QLatin1Char(' '))) });
    const qint64 found = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).asInteger().value_or(0);
    return static_cast<double>(found) * 100.0 / SearchHistoryData::shotCount;
}

enum Query {
    emptyQuery,
    appAndWeek,
    twoRareWords,
    // Two whole words found together in 2-5 % of the shots (3.9 %).
    twoWordsInAFewShots,
    oneThreeLetterPrefix,
    twoTwoLetterPrefixes,
    // Two words found together in over a quarter of the shots (one is a short word, and so also
    // the prefix of many others): the cost of a query that matches far more than it shows.
    twoWordsInManyShots
};

void BM_SearchRunToApply(benchmark::State& state)
{
    auto model = makeModel();
    QString query;
    std::string label;
    switch (static_cast<Query>(state.range(0))) {
    case emptyQuery:
        label = "empty";
        break;
    case appAndWeek:
        label = "app and 7 days";
        model->setApp(QStringLiteral("Safari"));
        model->setDate(DateFilter::week);
        break;
    case twoRareWords:
        label = "two rare words";
        query = word(4000) + QLatin1Char(' ') + word(6000);
        break;
    case twoWordsInAFewShots:
        label = "two words in a few shots";
        query = word(150) + QLatin1Char(' ') + word(290);
        break;
    case oneThreeLetterPrefix:
        label = "one 3-letter prefix";
        query = word(400, 3);
        break;
    case twoTwoLetterPrefixes:
        label = "two 2-letter prefixes";
        query = word(40, 2) + QLatin1Char(' ') + word(60, 2);
        break;
    case twoWordsInManyShots:
        label = "two words in many shots";
        query = word(150) + QLatin1Char(' ') + word(250);
        break;
    }
    if (!query.isEmpty()) {
        // The words themselves, so that a run can be checked by hand against the database.
        label += " \"" + query.toStdString() + '"';
        model->setQuery(query);
        state.counters["shots_pct"] = shotShare(query);
    }
    state.SetLabel(label);
    waitForIdleStore();
    timedRun(*model); // the first run warms the page cache
    for (auto _ : state)
        state.SetIterationTime(timedRun(*model));
    state.counters["results"] = static_cast<double>(model->results().size());
}
BENCHMARK(BM_SearchRunToApply)
    ->ArgName("query")
    ->DenseRange(emptyQuery, twoWordsInManyShots)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The two slow queries on a read-only connection, without the window: as one statement that joins
// and orders every match by date and takes a snippet of each row it returns (arg 1 = 0), by the
// road the store takes on that connection alone (arg 1 = 1: the newest matches by row first, their
// snippets after, the one statement only when a shot is dated out of order), and the same road
// with the older half of the snippets on a second connection at the same time, as each of the
// store's read lanes has (arg 1 = 2).
void BM_SearchOneStatementOrTheStoresRoad(benchmark::State& state)
{
    waitForIdleStore();
    const auto db = HistoryDatabase::openReadOnly(SearchHistoryData::benchFolder());
    SerialQueue besideQueue(QStringLiteral("bench.search.beside"));
    std::unique_ptr<SQLiteDB> second;
    besideQueue.sync([&second] { second = HistoryDatabase::openReadOnly(SearchHistoryData::benchFolder()); });
    const HistorySearch::Beside beside = [&besideQueue, &second](std::function<bool(SQLiteDB&)> job) {
        auto answer = std::make_shared<std::promise<bool>>();
        std::future<bool> future = answer->get_future();
        besideQueue.async([&second, job = std::move(job), answer] { answer->set_value(job(*second)); });
        return future;
    };
    const QString query = state.range(0) == 0 ? word(150) + QLatin1Char(' ') + word(290)
                                              : word(40, 2) + QLatin1Char(' ') + word(60, 2);
    const int road = static_cast<int>(state.range(1));
    static const char* const roads[]
        = { ", one statement", ", the store's road", ", the store's road with a second connection" };
    state.SetLabel(std::string(state.range(0) == 0 ? "two words in a few shots" : "two 2-letter prefixes")
        + roads[road]);
    QStringList terms;
    for (const QString& one : HistoryStore::searchTokens(query))
        terms.append(QLatin1Char('"') + one + QStringLiteral("\"*"));
    const QString one
        = QStringLiteral("SELECT s.*, snippet(shot_text, 1, '', '', '…', 10) AS snip FROM shot_text t "
                         "JOIN shots s ON s.rowid = t.rowid\nWHERE shot_text MATCH ? ORDER BY s.date "
                         "DESC LIMIT ?");
    const SQLiteDB::Params params { SQLiteDB::Value::text(terms.join(QLatin1Char(' '))),
        SQLiteDB::Value::integer(600) };
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (road > 0)
            benchmark::DoNotOptimize(
                HistorySearch::run(*db, true, query, {}, 600, road == 2 ? beside : HistorySearch::Beside()));
        else
            benchmark::DoNotOptimize(db->query(one, params));
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    besideQueue.sync([&second] { second.reset(); });
    BenchTimes::report(state, times);
}
BENCHMARK(BM_SearchOneStatementOrTheStoresRoad)
    ->ArgsProduct({ { 0, 1 }, { 0, 1, 2 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// A slow run (two 2-letter prefixes) is under way when the user types on: the time from the
// newer run's start (an empty query) to its results, and ("start_median_ms") from its start to its
// work beginning on a read queue. Each iteration starts once the store is idle again.
void BM_SearchNewerKeystrokeWhileSlowRun(benchmark::State& state)
{
    auto model = makeModel();
    SearchTrace& trace = searchTrace();
    const QString slow = word(40, 2) + QLatin1Char(' ') + word(60, 2);
    std::vector<double> starts;
    std::vector<double> times;
    for (auto _ : state) {
        waitForIdleStore();
        model->setQuery(slow);
        model->run();
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        model->setQuery(QString());
        trace.startedNs = -1;
        const qint64 asked = trace.timer.nsecsElapsed();
        times.push_back(timedRun(*model));
        state.SetIterationTime(times.back());
        starts.push_back(static_cast<double>(trace.startedNs.load() - asked) / 1e9);
    }
    waitForIdleStore();
    BenchTimes::report(state, times);
    BenchTimes::report(state, starts, "start_");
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
    SearchModel model(storeSources());
    SearchView view(model, AppSettings::shared());
    view.resize(760, 540);
    view.show();
    // The window's first frame and first results are not part of typing and scrolling.
    timedRun(model);
    QWindow* window = view.windowHandle();
    while (!(window && window->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const QString typed = word(40) + QLatin1Char(' ') + word(150);
    double longest = 0;
    for (auto _ : state) {
        BenchTimes::StallProbe probe;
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
        while (probe.elapsedMs() < 90 * (typed.size() + 8))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, static_cast<double>(probe.longestMs()));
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
