// What the largest documents cost, to choose how much a document may hold: building and drawing
// one pen stroke of N handwriting points, laying out and drawing one text of N characters, drawing
// N small shadowed annotations, and reading a package back with N points in all (time, and the
// memory the read takes). A 3840 × 2160 shot at scale 2, as on a 4K screen.
#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/EditorDocument.h"
#include "KivEditor/TextBlock.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>

namespace {

constexpr int shotWidth = 3840;
constexpr int shotHeight = 2160;

// Cursive handwriting as the pen records it at scale 2: 50 points a letter, a point every ~1.5 px,
// lines of 60 letters down the shot.
QList<QPointF> handwriting(qsizetype count)
{
    QList<QPointF> points;
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype letter = i / 50;
        const double t = double(i % 50) / 50.0;
        const double line = double((letter / 60) % 30);
        const double x = 120 + double(letter % 60) * 58 + t * 58 + 9 * std::sin(t * 12.566 + double(letter));
        const double y = 140 + line * 64 + 22 * std::sin(t * 6.283 * 1.5 + double(letter) * 0.7);
        points.append(QPointF(x + 0.123456789, y + 0.987654321));
    }
    return points;
}

Annotation penStroke(qsizetype count)
{
    Annotation a(AnnotationKind::pen);
    a.width = 6;
    a.param = 0.3;
    a.points = handwriting(count);
    a.rect = QRectF(0, 0, shotWidth, shotHeight);
    return a;
}

QString prose(qsizetype count)
{
    static const QString words = QStringLiteral(
        "Bấm Lưu rồi đóng cửa sổ. Press Save, then close the window and check the folder again. ");
    QString text;
    text.reserve(count);
    while (text.size() < count)
        text += words;
    text.truncate(count);
    return text;
}

QImage shot()
{
    QImage image(shotWidth, shotHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    return image;
}

// A field of /proc/self/status in megabytes: VmRSS now, or VmHWM, the most held since the last reset.
double statusMegabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts VmHWM again from what the process holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

RenderOptions options()
{
    RenderOptions o;
    o.pointScale = 2;
    return o;
}

// The smoothed path of a new stroke (nothing cached), as the first paint after opening needs it.
void BM_StrokePathBuild(benchmark::State& state)
{
    const Annotation stroke = penStroke(state.range(0));
    for (auto _ : state) {
        Annotation fresh = stroke;
        fresh.id = QUuid::createUuid();
        benchmark::DoNotOptimize(AnnotationRenderer::strokePath(fresh, fresh.width, 2));
    }
}
BENCHMARK(BM_StrokePathBuild)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One stroke drawn on the shot, its path already cached, with its shadow (1) or without (0).
void BM_StrokeDraw(benchmark::State& state)
{
    Annotation stroke = penStroke(state.range(0));
    stroke.shadow = state.range(1) != 0;
    QImage canvas = shot();
    AnnotationRenderer::strokePath(stroke, stroke.width, 2);
    for (auto _ : state) {
        QPainter painter(&canvas);
        AnnotationRenderer::draw(stroke, painter, options(), nullptr);
    }
}
BENCHMARK(BM_StrokeDraw)
    ->Args({ 10000, 1 })
    ->Args({ 10000, 0 })
    ->Args({ 50000, 1 })
    ->Args({ 50000, 0 })
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The measuring a text box takes on every keystroke: one layout of the whole text.
void BM_TextLayout(benchmark::State& state)
{
    Annotation text(AnnotationKind::text);
    text.fontSize = 30;
    text.text = prose(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotationRenderer::textSize(text));
}
BENCHMARK(BM_TextLayout)
    ->Arg(5000)
    ->Arg(100000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One text drawn with its shadow, laid out afresh as each paint does.
void BM_TextDraw(benchmark::State& state)
{
    Annotation text(AnnotationKind::text);
    text.fontSize = 30;
    text.text = prose(state.range(0));
    text.rect = QRectF(QPointF(40, 40), AnnotationRenderer::textSize(text));
    QImage canvas = shot();
    for (auto _ : state) {
        QPainter painter(&canvas);
        AnnotationRenderer::draw(text, painter, options(), nullptr);
    }
}
BENCHMARK(BM_TextDraw)
    ->Arg(5000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Many small shadowed rectangles and arrows, as a heavily marked-up shot holds them.
void BM_ManyAnnotationsDraw(benchmark::State& state)
{
    QList<Annotation> all;
    for (qsizetype i = 0; i < state.range(0); ++i) {
        Annotation a(i % 2 ? AnnotationKind::rect : AnnotationKind::arrow);
        const double x = double((i * 97) % (shotWidth - 200)), y = double((i * 61) % (shotHeight - 120));
        a.rect = QRectF(x, y, 160, 90);
        a.points = { QPointF(x, y), QPointF(x + 160, y + 90) };
        all.append(a);
    }
    QImage canvas = shot();
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (const Annotation& a : std::as_const(all))
            AnnotationRenderer::draw(a, painter, options(), nullptr);
    }
}
BENCHMARK(BM_ManyAnnotationsDraw)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A package with N points in strokes of 25,000, written by the editor's own writer and read back:
// the time of the read and the most memory the read held at once.
void BM_ReadPackagePoints(benchmark::State& state)
{
    QList<Annotation> strokes;
    for (qsizetype left = state.range(0); left > 0; left -= 25000)
        strokes.append(penStroke(std::min<qsizetype>(left, 25000)));
    auto document = EditorDocument::create(std::make_shared<Shot>(shot(), 2.0), strokes);
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("points.vantle"));
    if (EditorDocument::writePackage(document->makeSaveSnapshot(), package)) {
        state.SkipWithError("write failed");
        return;
    }
    document.reset();
    strokes.clear();
    double grown = 0;
    for (auto _ : state) {
        malloc_trim(0);
        resetPeak();
        const double before = statusMegabytes("VmRSS");
        auto result = EditorDocument::readPackage(package);
        grown = std::max(grown, statusMegabytes("VmHWM") - before);
        if (!std::holds_alternative<EditorDocumentPtr>(result))
            state.SkipWithError("the package did not open");
        benchmark::DoNotOptimize(result);
    }
    state.counters["grown_MB"] = grown;
    state.counters["manifest_MB"]
        = double(QFile(package + QStringLiteral("/document.json")).size()) / 1048576.0;
}
BENCHMARK(BM_ReadPackagePoints)
    ->Arg(25000)
    ->Arg(250000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
