// The renderer behind every export and the editor's pixel tools, on a 3840 × 2160 shot at scale 2:
// a full render with 200 mixed annotations (shadows, 10 pixelate, 5 erase, 2 spotlights, 20
// texts), making the pixel buffer, and a flood fill over 2 megapixels.
#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/PixelBuffer.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>

namespace {

// The screen is painted at this size, and placed() keeps its boxes within it.
constexpr int shotWidth = 3840;
constexpr int shotHeight = 2160;

// A desktop application: title bar, side panel, rows of dark text strokes, buttons.
QImage applicationScreen(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width, 96), QColor(43, 58, 103));
    painter.fillRect(QRect(0, 96, 560, height), QColor(227, 230, 236));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(28, 34, 56), 3, Qt::SolidLine, Qt::RoundCap));
    // A fixed seed gives the same strokes in every run, so the timings stay comparable.
    std::mt19937 random(7);
    for (int y = 160; y < height - 40; y += 52) {
        // The inner loop moves x on, so this one has no step: each stroke takes 16 px and each
        // word 18 more, which makes 4 × 16 + 18 = 82 px for a word of 4 strokes.
        for (int x = 620; x < width - 200;) {
            const int word = 4 + int(random() % 8);
            for (int i = 0; i < word; ++i, x += 16)
                painter.drawLine(x, y, x + 4, y - (random() % 2 ? 22 : 30));
            x += 18;
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(61, 123, 255));
    for (int i = 0; i < 6; ++i)
        painter.drawRoundedRect(QRectF(width - 700, 200 + i * 120, 600, 80), 16, 16);
    return image;
}

// Picks a random place where the whole box stays 100 px off the left and right edges and 120 px
// off the top and bottom. A box 420 px wide has 3840 - 200 - 420 = 3220 possible x values, 100 to
// 3319, so its right edge lies at 3739 at most.
Annotation placed(AnnotationKind kind, std::mt19937& random, double width, double height)
{
    Annotation a(kind);
    const double x = 100 + random() % (shotWidth - 200 - int(width));
    const double y = 120 + random() % (shotHeight - 240 - int(height));
    a.rect = QRectF(x, y, width, height);
    a.width = 8; // 4 points at scale 2
    a.seed = random() % 100;
    return a;
}

// The counts below add up to 200. One generator serves every kind, so changing one kind's count or
// its random draws also changes the kinds after it, and the timings no longer compare with earlier
// ones.
QList<Annotation> mixedAnnotations()
{
    std::mt19937 random(3);
    QList<Annotation> list;
    const auto add = [&](AnnotationKind kind, int count, double w, double h,
                         const std::function<void(Annotation&)>& set) {
        for (int i = 0; i < count; ++i) {
            // The common values come first, so that set can replace them, as the pen does with its
            // width.
            Annotation a = placed(kind, random, w, h);
            set(a);
            list.append(a);
        }
    };
    // Runs from the box's top left corner to its right side, down by the full height or up by half
    // of it: a 380 × 220 box at (500, 600) ends at (880, 820) or (880, 490).
    const auto ends = [&](Annotation& a) {
        const QPointF start = a.rect.topLeft();
        a.points = { start, start + QPointF(a.rect.width(), a.rect.height() * (random() % 2 ? 1 : -0.5)) };
    };
    add(AnnotationKind::pixelate, 10, 420, 120, [](Annotation& a) {
        a.param = 24;
        a.shadow = false;
    });
    add(AnnotationKind::erase, 5, 360, 140, [](Annotation& a) { a.shadow = false; });
    add(AnnotationKind::spotlight, 2, 700, 420, [](Annotation& a) {
        a.param = 0.6;
        a.corner = 16;
    });
    add(AnnotationKind::arrow, 40, 380, 220, [&](Annotation& a) {
        // Assigns the whole point list, so it has to run before the third point is appended.
        ends(a);
        if (random() % 4 == 0) {
            a.curved = true;
            a.points.append(a.rect.center() + QPointF(0, -120));
        }
        a.outline = random() % 3 == 0 ? std::optional(true) : std::nullopt;
    });
    add(AnnotationKind::rect, 30, 360, 200, [&](Annotation& a) {
        a.corner = 12;
        a.fill = random() % 3 == 0 ? 0.2 : 0;
    });
    add(AnnotationKind::ellipse, 15, 300, 220, [](Annotation&) {});
    add(AnnotationKind::line, 15, 420, 60, ends);
    add(AnnotationKind::pen, 20, 360, 200, [&](Annotation& a) {
        a.width = 6;
        a.param = 0.3;
        // 80 points 4.5 px apart span 355.5 of the box's 360 px, and y stays between 10 and 192 of
        // its 200: 100 ± 90, plus 0 to 2 at random.
        for (int i = 0; i < 80; ++i)
            a.points.append(a.rect.topLeft() + QPointF(i * 4.5, 100 + 90 * std::sin(i / 8.0) + random() % 3));
    });
    add(AnnotationKind::highlighter, 10, 600, 28, [](Annotation& a) {
        a.width = 28;
        a.shadow = false;
        a.points = { a.rect.topLeft(), a.rect.topRight() };
    });
    add(AnnotationKind::counter, 20, 56, 56, [&](Annotation& a) { a.number = int(random() % 30) + 1; });
    add(AnnotationKind::measure, 10, 500, 200, ends);
    add(AnnotationKind::magnifier, 3, 160, 160, [](Annotation& a) {
        a.param = 2;
        a.points = { a.rect.center() + QPointF(260, 0) };
    });
    add(AnnotationKind::text, 20, 0, 0, [&](Annotation& a) {
        a.text = random() % 2 ? QStringLiteral("Bấm vào đây để lưu")
                              : QStringLiteral("Step 3: press Save\nthen close the window");
        a.fontSize = 30;
        a.fill = random() % 2 ? 1 : 0;
        a.points = { a.rect.topLeft() + QPointF(-60, 80) };
        // Measured last, since the size depends on the text and font size set above; the top left
        // corner stays where it was placed.
        a.rect.setSize(AnnotationRenderer::textSize(a));
    });
    return list;
}

// The work of every thread of the process so far, in milliseconds.
double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// "cpu_all_threads_ms" is the work of every thread that painted a band: on a loaded machine the
// wall time says little, and what the bands cost beyond one painter shows there.
void BM_RenderImage(benchmark::State& state)
{
    const QImage base = applicationScreen(shotWidth, shotHeight);
    const QList<Annotation> annotations = mixedAnnotations();
    RenderOptions options;
    options.pointScale = 2;
    // Read once the scene is built, so that only the renders count.
    const double cpuBefore = processCpuMs();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotationRenderer::renderImage(base, annotations, options));
    state.counters["annotations"] = double(annotations.size());
    // Divided by the iterations to give the work of one render; the lower bound of 1 keeps the
    // division defined when none ran.
    state.counters["cpu_all_threads_ms"] = benchmark::Counter(
        (processCpuMs() - cpuBefore) / double(std::max<benchmark::IterationCount>(1, state.iterations())));
}
// Wall time decides here, since the calling thread's CPU time would miss the bands painted on
// other threads.
BENCHMARK(BM_RenderImage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_PixelBuffer(benchmark::State& state)
{
    const QImage base = applicationScreen(shotWidth, shotHeight);
    // The buffer is a temporary, so its release is timed along with its making.
    for (auto _ : state)
        benchmark::DoNotOptimize(KivEditor::PixelBuffer::create(base));
}
BENCHMARK(BM_PixelBuffer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A flat panel of exactly 2,000,000 pixels (1600 × 1250) inside the shot, seeded in its middle.
void BM_FloodFill2MP(benchmark::State& state)
{
    QImage base = applicationScreen(shotWidth, shotHeight);
    {
        QPainter painter(&base);
        // One pixel larger on each side than the white panel, which leaves a dark border between
        // the panel and the near-white (246, 247, 249) of the screen around it.
        painter.fillRect(QRect(1000, 400, 1602, 1252), QColor(20, 20, 20));
        painter.fillRect(QRect(1001, 401, 1600, 1250), QColor(255, 255, 255));
    }
    const auto buffer = KivEditor::PixelBuffer::create(base);
    for (auto _ : state) {
        const auto box = buffer->floodFillBounds(1800, 1000, 24, 4000000);
        // The area of the bounds stands for the fill: 1600 × 1250 = 2,000,000. Bounds that reach
        // past the border or stop short of an edge give another area and fail the run.
        if (!box || box->width() * box->height() != 2000000)
            state.SkipWithError("the fill did not cover the panel");
    }
}
BENCHMARK(BM_FloodFill2MP)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
