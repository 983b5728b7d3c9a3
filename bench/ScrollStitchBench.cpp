// The scrolling capture's own cost. One 1920 × 1080 frame stitched (signature, match and commit)
// should take well under 5 ms (3840 × 2160 is measured beside it); a 20-frame session should be bounded by
// its waits for the page to settle, not by the code between them; and a 50-frame session at 1920 × 1080
// should stay under 600 MB at its peak (it keeps the stitched strips, never the frames).
//
// The page is drawn on demand from its row numbers, so that the page itself takes no memory:
// "ui" is dark pseudo-text on white lines, "photo" is noise over soft gradients. Waits pass on a
// virtual clock: the session's wall time is the code alone, the waits are reported beside it.
#include "KivCapture/ScrollCapture/ScrollCaptureLoop.h"
#include "KivCapture/ScrollCapture/Stitcher.h"

#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QSize>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

enum class Look { ui, photo };

uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Rows [top, top + height) of an endless page `width` pixels wide.
QImage pageRows(Look look, int width, int top, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const int row = top + y;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (look == Look::photo) {
            const int base = 60 + (row / 7) % 120;
            for (int x = 0; x < width; ++x) {
                const uint32_t n = mix(static_cast<uint32_t>(row) * 7919U + static_cast<uint32_t>(x));
                const int v = base + static_cast<int>(n % 64) + x / 40;
                line[x] = qRgb(v % 256, (v + 40) % 256, (v + 90) % 256);
            }
            continue;
        }
        // Lines of 12 glyph rows every 22 rows, words of textured glyphs between blanks.
        const int inLine = row % 22;
        const int lineNumber = row / 22;
        for (int x = 0; x < width; ++x) {
            QRgb pixel = qRgb(255, 255, 255);
            if (inLine >= 5 && inLine < 17 && x >= 24 && x < width - 24) {
                const int glyph = (x - 24) / 8;
                const bool space
                    = mix(static_cast<uint32_t>(lineNumber) * 131U + static_cast<uint32_t>(glyph) / 5) % 4
                    == 0;
                const bool ink = !space && (x - 24) % 8 < 6
                    && mix(static_cast<uint32_t>(row) * 65599U + static_cast<uint32_t>(x)) % 3 != 0;
                if (ink)
                    pixel = qRgb(30, 30, 50);
            }
            line[x] = pixel;
        }
    }
    return image;
}

// One frame (1920 × 1080 or 3840 × 2160) added in the middle of a long capture: the signature, the search for
// the movement and the commit of the new rows into the growing output, whose fresh memory is part of the
// cost. `withPreparation`: also the preparation of the output's memory for the frame, which the capture does
// while it waits for the page to settle.
void stitchOneFrame(benchmark::State& state, Look look, QSize size, bool noHint, bool withPreparation = false)
{
    const int shift = size.height() * 6 / 10; // 0.6 of the frame's height, as an automatic step
    std::optional<Stitcher> stitcher;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!stitcher || stitcher->totalHeight() + shift >= stitcher->limit()) {
            stitcher.emplace(size.width(), 200000);
            frame = 0;
            stitcher->add(pageRows(look, size.width(), 0, size.height()), 0, true);
        }
        ++frame;
        const QImage next = pageRows(look, size.width(), frame * shift, size.height());
        if (!withPreparation)
            stitcher->prepareNext();
        state.ResumeTiming();
        if (withPreparation)
            stitcher->prepareNext();
        const Stitcher::Step step = stitcher->add(next, shift, noHint);
        if (step.kind != Stitcher::Step::Kind::appended || stitcher->lastShift() != shift) {
            state.SkipWithError("the frame was not placed");
            return;
        }
        benchmark::DoNotOptimize(stitcher->totalHeight());
    }
}

// A downward session over an endless page, automatic scrolling, `frames` frames appended (the
// limit set to stop it there); the reported waits are the time the real session spends waiting
// for the page.
struct SessionResult {
    double waitMs = 0;
    int height = 0;
    bool ok = false;
};

// `keepFrames`: every frame drawn stays for the next session (drawing the page is the desktop's
// work, not the session's); otherwise only the latest one is kept.
QHash<int, QImage> drawn;
std::pair<int, QImage> latest { -1, QImage() };

SessionResult runSession(Look look, int frames, bool keepFrames)
{
    // A log line per step would drown the report.
    QLoggingCategory::setFilterRules(QStringLiteral("app.vantle.capture.info=false"));
    const int view = 1080;
    const int pixelsPerClick = 54; // one step of 648 pixels is 12 clicks
    // The first frame, one measuring click, then steps of 648 rows.
    const int limit = view + pixelsPerClick + (frames - 2) * 648;
    int offset = 0;
    double waited = 0;
    ScrollCaptureLoop::Desktop desktop;
    desktop.grab = [&]() -> std::optional<QImage> {
        const int key = offset * 2 + (look == Look::photo ? 1 : 0);
        if (keepFrames) {
            if (!drawn.contains(key))
                drawn.insert(key, pageRows(look, 1920, offset, view));
            return drawn.value(key);
        }
        if (latest.first != key)
            latest = { key, pageRows(look, 1920, offset, view) };
        return latest.second;
    };
    desktop.scrollWheel = [&](bool, int clicks) {
        offset = std::max(0, offset - clicks * pixelsPerClick);
        waited += 8.0 * std::abs(clicks);
    };
    desktop.mouseMoved = [] {};
    desktop.sleep = [&](int milliseconds) { waited += milliseconds; };
    desktop.escapeHeld = [] { return false; };

    SessionResult result;
    ScrollCaptureLoop::Reports reports;
    reports.finished = [&](std::optional<QImage> image, bool) {
        result.ok = image.has_value();
        result.height = image ? image->height() : 0;
    };
    ScrollCaptureLoop::Setup setup;
    setup.autoScroll = true;
    setup.region = QSizeF(1920, view);
    setup.scale = 1;
    setup.limitPx = limit;
    ScrollCaptureLoop(setup, desktop, reports, std::make_shared<StopFlag>()).run();
    result.waitMs = waited;
    result.ok = result.ok && result.height == limit;
    return result;
}

void session20Frames(benchmark::State& state, Look look)
{
    double waits = 0;
    for (auto _ : state) {
        const SessionResult result = runSession(look, 20, true);
        if (!result.ok) {
            state.SkipWithError("the session did not stitch 20 frames");
            return;
        }
        waits = result.waitMs;
    }
    // What the real session spends waiting for the page, per session (not part of the time above).
    state.counters["settle_waits_ms"] = waits;
}

long peakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void session50FramesMemory(benchmark::State& state)
{
    // Frames kept by the other sessions would count as the session's memory.
    drawn.clear();
    latest = { -1, QImage() };
    long peak = 0;
    long before = 0;
    for (auto _ : state) {
        resetPeakResident();
        before = peakResidentKilobytes();
        const SessionResult result = runSession(Look::ui, 50, false);
        peak = peakResidentKilobytes();
        if (!result.ok) {
            state.SkipWithError("the session did not stitch 50 frames");
            return;
        }
        state.counters["image_rows"] = result.height;
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["peak_over_start_MB"] = static_cast<double>(peak - before) / 1024.0;
}

const QSize fullHD(1920, 1080);
const QSize ultraHD(3840, 2160);

void stitchOneFrameUI(benchmark::State& state)
{
    stitchOneFrame(state, Look::ui, fullHD, false);
}
void stitchOneFramePhoto(benchmark::State& state)
{
    stitchOneFrame(state, Look::photo, fullHD, false);
}
void stitchOneFrameUIByHand(benchmark::State& state)
{
    stitchOneFrame(state, Look::ui, fullHD, true);
}
void stitchOneFrameUIWithPreparation(benchmark::State& state)
{
    stitchOneFrame(state, Look::ui, fullHD, false, true);
}
void stitchOneFrameUI4K(benchmark::State& state)
{
    stitchOneFrame(state, Look::ui, ultraHD, false);
}
void stitchOneFramePhoto4K(benchmark::State& state)
{
    stitchOneFrame(state, Look::photo, ultraHD, false);
}
void session20FramesUI(benchmark::State& state)
{
    session20Frames(state, Look::ui);
}
void session20FramesPhoto(benchmark::State& state)
{
    session20Frames(state, Look::photo);
}

} // namespace

BENCHMARK(stitchOneFrameUI)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(stitchOneFramePhoto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(stitchOneFrameUIByHand)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(stitchOneFrameUIWithPreparation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(stitchOneFrameUI4K)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(stitchOneFramePhoto4K)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(session20FramesUI)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(session20FramesPhoto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(session50FramesMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
