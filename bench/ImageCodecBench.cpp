// PNG encoding of screen-sized images, the work behind every copy, save and private copy: Qt's
// one-thread writer (what the application used before) against ours, on a UI-like screen, a
// photo-like one and an almost empty desktop at 1920 × 1080 and 3840 × 2160. Each row reports the file size
// and its ratio to Qt's file for the same image; the ISA-L-only and zlib-only rows show what the per-band
// choice of the default gains over either engine alone. VANTLE_BENCH_PNG_FILE names a shot of one's
// own to encode as well (kind 3).
#include "BenchImages.h"
#include "BenchTimes.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Image/PngWriter.h"
#include "Platform/ImageMemory.h"
#include "Platform/MemoryRelief.h"
#include "Platform/SerialQueue.h"

#include <QBuffer>
#include <QImageWriter>

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <tuple>

namespace {

// Something that looks like a desktop application: a gradient title area, flat side and content
// panels, rows of short dark strokes standing in for text, a few buttons and a photo-ish tile.
QImage screenshotLike(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    const double unit = height / 1080.0;

    QLinearGradient title(0, 0, width, 0);
    title.setColorAt(0, QColor(0x2B, 0x3A, 0x67));
    title.setColorAt(1, QColor(0x49, 0x6A, 0xC1));
    painter.fillRect(QRectF(0, 0, width, 56 * unit), title);
    painter.fillRect(QRectF(0, 56 * unit, 280 * unit, height), QColor(0xE3, 0xE6, 0xEC));
    painter.fillRect(QRectF(300 * unit, 80 * unit, width - 320 * unit, height - 100 * unit), Qt::white);

    QRandomGenerator random(1234);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto textRows = [&](double left, double top, double right, double bottom, QColor ink) {
        painter.setPen(QPen(ink, 2.2 * unit, Qt::SolidLine, Qt::RoundCap));
        for (double y = top; y < bottom; y += 26 * unit) {
            double x = left;
            const double lineEnd = right - random.bounded(200) * unit;
            while (x < lineEnd) {
                // A "word": a few strokes of letter height with small gaps.
                const int letters = 2 + random.bounded(8);
                for (int i = 0; i < letters && x < lineEnd; ++i) {
                    const double h = (random.bounded(2) ? 11 : 15) * unit;
                    painter.drawLine(
                        QPointF(x, y + 15 * unit), QPointF(x + random.bounded(4) * unit, y + 15 * unit - h));
                    x += 8 * unit;
                }
                x += 9 * unit;
            }
        }
    };
    textRows(20 * unit, 80 * unit, 260 * unit, height - 20 * unit, QColor(0x33, 0x3A, 0x48));
    textRows(330 * unit, 120 * unit, width - 420 * unit, height - 60 * unit, QColor(0x1C, 0x22, 0x38));

    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(i % 2 ? QColor(0xFF, 0x6B, 0x3D) : QColor(0x3D, 0x7B, 0xFF));
        painter.drawRoundedRect(
            QRectF(width - 380 * unit, (120 + i * 60) * unit, 340 * unit, 40 * unit), 8 * unit, 8 * unit);
    }
    // A small photo-like tile: smooth noise that PNG cannot squeeze much.
    const QRect tile(int(width - 380 * unit), int(520 * unit), int(340 * unit), int(220 * unit));
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = tile.left(); x <= tile.right(); ++x)
            row[x] = qRgb((x * 3 + random.bounded(24)) & 0xFF, (y * 2 + random.bounded(24)) & 0xFF,
                140 + random.bounded(40));
    }
    painter.end();
    return image;
}

// An almost empty desktop: one colour with a small window on it. Nearly every band's rows repeat
// the ones above, so this is the writer's run-length path.
QImage desktopLike(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x1E, 0x24, 0x30));
    QPainter painter(&image);
    const double unit = height / 1080.0;
    painter.fillRect(QRectF(width / 2.0 - 300 * unit, height / 2.0 - 200 * unit, 600 * unit, 400 * unit),
        QColor(0xF4, 0xF5, 0xF7));
    painter.fillRect(QRectF(width / 2.0 - 300 * unit, height / 2.0 - 200 * unit, 600 * unit, 32 * unit),
        QColor(0x2B, 0x3A, 0x67));
    painter.fillRect(QRectF(0, height - 40 * unit, width, 40 * unit), QColor(0x10, 0x12, 0x18));
    return image;
}

enum class Writer { qt, ours, oursIsal, oursZlib };

// Today's images, made once per content and size: drawing the photo takes longer than encoding it.
const QImage& content(int kind, int width, int height)
{
    static std::map<std::tuple<int, int, int>, QImage> made;
    QImage& image = made[{ kind, width, height }];
    // A real shot from a file, as a grab gives it (opaque, 32 bits), to compare with the program's
    // own "save: … encoded" line for the same pixels.
    if (image.isNull() && kind == 3)
        image = QImage(qEnvironmentVariable("VANTLE_BENCH_PNG_FILE")).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        image = kind == 0 ? screenshotLike(width, height)
            : kind == 1   ? BenchImages::photoLike(width, height)
                          : desktopLike(width, height);
    return image;
}

std::optional<QByteArray> encodeWith(Writer writer, const QImage& image)
{
    switch (writer) {
    case Writer::qt: {
        // The writer every PNG went through before: Qt's, zlib at its default level, one thread.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage withResolution = image;
        withResolution.setDotsPerMeterX(5669);
        withResolution.setDotsPerMeterY(5669);
        if (!QImageWriter(&buffer, "png").write(withResolution))
            return std::nullopt;
        return bytes;
    }
    case Writer::ours:
        return ImageCodec::pngData(image, 144);
    case Writer::oursIsal:
    case Writer::oursZlib: {
        PngWriter::Options options;
        options.deflate = writer == Writer::oursIsal ? PngWriter::Deflate::isal : PngWriter::Deflate::zlib;
        options.dotsPerMeter = 5669;
        return PngWriter::encode(image, options);
    }
    }
    return std::nullopt;
}

// range(0): 0 UI-like, 1 photo-like, 2 an almost empty desktop; range(1), range(2): the size.
void pngEncoding(benchmark::State& state, Writer writer)
{
    const int kind = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const QImage& image = content(kind, width, height);
    qint64 encodedBytes = 0;
    // The work of every thread, which a shared machine's load does not inflate as it does wall time.
    const auto processCpu = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    const double cpuBefore = processCpu();
    for (auto _ : state) {
        const std::optional<QByteArray> png = encodeWith(writer, image);
        if (!png) {
            state.SkipWithError("PNG encoding failed");
            return;
        }
        encodedBytes = png->size();
        benchmark::DoNotOptimize(png->constData());
    }
    const double cpuSeconds = processCpu() - cpuBefore;
    static std::map<std::tuple<int, int, int>, qint64> qtSizes;
    qint64& qtSize = qtSizes[{ kind, width, height }];
    if (qtSize == 0)
        qtSize = encodeWith(Writer::qt, image).value_or(QByteArray()).size();
    state.SetBytesProcessed(state.iterations() * qint64(width) * height * 4);
    state.counters["cpu_all_threads_ms"] = cpuSeconds * 1000.0 / double(state.iterations());
    state.counters["png_KB"] = double(encodedBytes) / 1024.0;
    state.counters["size_vs_qt"] = qtSize > 0 ? double(encodedBytes) / double(qtSize) : 0.0;
    state.SetLabel(kind == 0 ? "ui" : kind == 1 ? "photo" : kind == 2 ? "desktop" : "file");
}

void qtWriter(benchmark::State& state)
{
    pngEncoding(state, Writer::qt);
}
void newWriter(benchmark::State& state)
{
    pngEncoding(state, Writer::ours);
}
void newWriterIsalOnly(benchmark::State& state)
{
    pngEncoding(state, Writer::oursIsal);
}
void newWriterZlibOnly(benchmark::State& state)
{
    pngEncoding(state, Writer::oursZlib);
}

void sizes(benchmark::internal::Benchmark* bench)
{
    for (int kind : { 0, 1, 2 }) {
        bench->Args({ kind, 1920, 1080 });
        bench->Args({ kind, 3840, 2160 });
    }
    if (qEnvironmentVariableIsSet("VANTLE_BENCH_PNG_FILE"))
        bench->Args({ 3, 0, 0 });
    bench->ArgNames({ "kind", "w", "h" });
    bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

// As the program saves: one shot at a time, a while after the one before, from pixels a grab has
// just written, so the writer's threads have slept and its memory is no longer in the caches; the
// "save: … encoded" line of the program's log times the same call. first_ms is the process's
// first encode when this row runs alone (--benchmark_filter=newWriterAfterPause), the cold start
// of the writer's threads and memory; with `prepared`, each encode follows a capture's warm-up
// as in the program. `trim` gives memory back in the pause as the program's trims after a capture
// do: 1 the trim soon after (kept memory but the last grab's and save's), 2 the late one
// (everything), which saves more than a few seconds apart meet. `queue` encodes on a thread of the
// row's own, as the program's save queue does (0: the bench's thread): 1 a thread that is not
// readied with the workers, 2 one added as an encoding thread, as the save queue is; first_ms is
// then that thread's first encode.
void newWriterAfterPause(benchmark::State& state)
{
    const QImage& source = content(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    const bool prepared = state.range(3) != 0;
    const int64_t trim = state.range(4);
    const int64_t onQueue = state.range(5);
    // The program's heap settings, which decide where the file's buffer comes from.
    MemoryRelief::configure();
    // Kept for the process's life: the writer holds on to a thread added to it.
    SerialQueue* const queue = onQueue ? new SerialQueue(QStringLiteral("bench.save")) : nullptr;
    if (onQueue == 2)
        PngWriter::addEncodingThread([queue](std::function<void()> job) { queue->async(std::move(job)); });
    std::vector<double> times;
    for (auto _ : state) {
        if (trim == 1)
            MemoryRelief::release();
        else if (trim == 2)
            MemoryRelief::releaseAll();
        if (prepared)
            PngWriter::prepare(source.size());
        // The grab a capture takes before its save, while the workers get ready.
        QThread::msleep(20);
        QImage image = ImageMemory::image(source.width(), source.height(), source.format());
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), source.constScanLine(y), size_t(image.bytesPerLine()));
        std::optional<QByteArray> png;
        double seconds = 0;
        const auto encode = [&] {
            QElapsedTimer clock;
            clock.start();
            png = ImageCodec::pngData(image, 144);
            seconds = double(clock.nsecsElapsed()) / 1e9;
        };
        if (queue)
            queue->sync(encode);
        else
            encode();
        if (!png) {
            state.SkipWithError("PNG encoding failed");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
        QThread::msleep(700);
    }
    state.counters["first_ms"] = times.empty() ? 0 : times.front() * 1000.0;
    BenchTimes::report(state, times);
}

} // namespace

BENCHMARK(newWriterAfterPause)
    ->Args({ 0, 1920, 1080, 1, 0, 0 })
    ->Args({ 0, 1920, 1080, 1, 1, 0 })
    ->Args({ 0, 1920, 1080, 1, 2, 0 })
    ->Args({ 0, 1920, 1080, 0, 0, 0 })
    ->Args({ 0, 3840, 2160, 1, 0, 0 })
    ->Args({ 0, 1920, 1080, 1, 0, 1 })
    ->Args({ 0, 1920, 1080, 1, 0, 2 })
    ->ArgNames({ "kind", "w", "h", "prepared", "trim", "queue" })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK(qtWriter)->Apply(sizes)->Iterations(3);
BENCHMARK(newWriter)->Apply(sizes)->MinTime(1.0);
BENCHMARK(newWriterIsalOnly)->Apply(sizes)->MinTime(0.5);
BENCHMARK(newWriterZlibOnly)->Apply(sizes)->MinTime(0.5);
