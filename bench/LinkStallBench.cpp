// How long the main thread is blocked while links from outside are handled: a long path shown in a
// toast, a huge image on the clipboard, a thousand links in one message. A timer ticks every 5 ms
// on the main thread; the longest gap between ticks is the stall ("maxStallMs", target < 100).
// The program is the real one (launch sequence, hub, router, toasts) on the offscreen platform or
// the X server in DISPLAY, against private folders.
#include "BenchTimes.h"
#include "KivKit/Image/ImageCodec.h"
#include "Platform/UserDefaults.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/ShellServices.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

AppDelegate& launched()
{
    static QTemporaryDir* folders = [] {
        auto* dir = new QTemporaryDir;
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            qputenv(name, QFile::encodeName(dir->filePath(QString::fromLatin1(name))));
        return dir;
    }();
    (void)folders;
    static AppDelegate* delegate = [] {
        // A returning user: no onboarding window, no usage-count question.
        UserDefaults::standard().setBool(QStringLiteral("shell.welcomeDone"), true);
        UserDefaults::standard().setBool(QStringLiteral("privacy.analytics"), false);
        auto* created = new AppDelegate(ShellServices::standard());
        created->finishLaunching();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return created;
    }();
    return *delegate;
}

// The longest gap between 5-ms ticks of the main thread while `work` runs and for `seconds` after.
double longestStallMs(const std::function<void()>& work, double seconds)
{
    BenchTimes::StallProbe probe;
    QTimer::singleShot(0, [&] {
        const qint64 before = probe.elapsedMs();
        work();
        // The handler's own time counts as a stall too.
        probe.count(probe.elapsedMs() - before);
    });
    while (probe.elapsedMs() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return static_cast<double>(probe.longestMs());
}

QByteArray noisePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random->generate();
    }
    return ImageCodec::pngData(image, 72).value_or(QByteArray());
}

QByteArray hugeFlatPng()
{
    // 16000 × 16000 pixels that compress to little: a picture made to exhaust memory.
    QImage image(16000, 16000, QImage::Format_Mono);
    image.fill(0);
    return ImageCodec::pngData(image, 72).value_or(QByteArray());
}

void putOnClipboard(const QByteArray& png)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
}

void report(benchmark::State& state, double stall)
{
    state.counters["maxStallMs"] = stall;
    state.SetIterationTime(stall / 1000.0);
}

void BM_LongPathLink(benchmark::State& state)
{
    AppDelegate& delegate = launched();
    const QString path
        = QStringLiteral("/nowhere/") + QString(1 << 20, QLatin1Char('p')) + QStringLiteral(".png");
    const QUrl link(
        QStringLiteral("vantle://open/file?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path)));
    for (auto _ : state)
        report(state, longestStallMs([&] { delegate.openURLs({ link }); }, 1.0));
}

void BM_HugeClipboardImage(benchmark::State& state)
{
    AppDelegate& delegate = launched();
    const QByteArray png = state.range(0) == 0 ? hugeFlatPng() : noisePng(6000, 4000);
    for (auto _ : state) {
        putOnClipboard(png);
        report(state,
            longestStallMs(
                [&] { delegate.openURLs({ QUrl(QStringLiteral("vantle://load/clipboard")) }); }, 3.0));
    }
}

void BM_ThousandLinksInOneMessage(benchmark::State& state)
{
    AppDelegate& delegate = launched();
    putOnClipboard(noisePng(800, 600));
    QList<QUrl> links;
    for (int i = 0; i < 1000; ++i)
        links << QUrl(i % 2 ? QStringLiteral("vantle://load/clipboard")
                            : QStringLiteral("vantle://open/file?path=/nope/%1.png").arg(i));
    for (auto _ : state)
        report(state, longestStallMs([&] { delegate.openURLs(links); }, 2.0));
}

} // namespace

BENCHMARK(BM_LongPathLink)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeClipboardImage)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandLinksInOneMessage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
