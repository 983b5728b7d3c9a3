// The editor canvas on a 3840 × 2160 shot in a 1600 × 1000 view: opening and the first paint,
// one drag step (input to painted frame) of an arrow over 200 settled annotations and of a
// pixelate box, a repaint while panning, the flattened render of 200 mixed annotations, an undo
// to its painted frame, and the pixel buffer and a flood fill behind the colour tools.
#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/CanvasView/CanvasBackdrop.h"
#include "KivEditor/CanvasView/CanvasView.h"
#include "KivEditor/EditorModel.h"
#include "KivEditor/PixelBuffer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

QImage shotImage()
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 3840, 90), QColor(32, 40, 70));
    painter.fillRect(QRect(0, 90, 520, 2070), QColor(228, 231, 238));
    // Rows of dark bars stand for text, worked out from x and y without random numbers. At y = 174
    // the step is 120 + 4 × 10 = 160 px; at (600, 140) the bar is 90 + 4340 % 40 = 110 px wide.
    for (int y = 140; y < 2100; y += 34)
        for (int x = 600; x < 3600; x += 120 + (y % 5) * 10)
            painter.fillRect(QRect(x, y, 90 + (x * 7 + y) % 40, 14), QColor(40, 44, 52));
    painter.fillRect(QRect(3300, 1800, 400, 200), QColor(255, 107, 61));
    return image;
}

// 200 settled annotations: strokes, boxes, counters, texts (20), pixelate (10), erase (5),
// spotlights (2), all with their default shadows.
QList<Annotation> mixedAnnotations()
{
    std::mt19937 random(7);
    // Leaves room for a box of w × h plus a margin of 100 px on each side. With w = 300, x runs
    // from 100 to 3439, and the boxes made below are at most 299 px wide.
    const auto at = [&](int w, int h) {
        return QPointF(100 + random() % (3840 - w - 200), 100 + random() % (2160 - h - 200));
    };
    QList<Annotation> all;
    int texts = 0, pixelates = 0, erases = 0, spotlights = 0;
    for (int i = 0; i < 200; ++i) {
        AnnotationKind kind = AnnotationKind::arrow;
        // The four remainders never meet on the same index, and over 200 indices they give exactly
        // 20 texts, 10 pixelates, 5 erases and 2 spotlights. The other 163 go round the plain
        // kinds. A longer loop would meet the limits and turn the surplus into plain kinds.
        if (texts < 20 && i % 10 == 1) {
            kind = AnnotationKind::text;
            ++texts;
        } else if (pixelates < 10 && i % 20 == 3) {
            kind = AnnotationKind::pixelate;
            ++pixelates;
        } else if (erases < 5 && i % 40 == 5) {
            kind = AnnotationKind::erase;
            ++erases;
        } else if (spotlights < 2 && i % 100 == 7) {
            kind = AnnotationKind::spotlight;
            ++spotlights;
        } else {
            const AnnotationKind plain[] = { AnnotationKind::arrow, AnnotationKind::rect,
                AnnotationKind::ellipse, AnnotationKind::line, AnnotationKind::pen, AnnotationKind::counter,
                AnnotationKind::highlighter };
            // For example, i = 12 gives 12 % 7 = 5, a counter, which then shows the number 12.
            kind = plain[i % 7];
        }
        Annotation a(kind);
        const QPointF p = at(300, 200);
        a.rect = QRectF(p, QSizeF(120 + random() % 180, 60 + random() % 140));
        a.points = { p, p + QPointF(80 + random() % 200, 40 + random() % 150) };
        // The freehand kinds get 20 points more, after the two ends: from p again, 12 px apart,
        // with y going 0, 6, 12 and back to 0.
        if (kind == AnnotationKind::pen || kind == AnnotationKind::highlighter)
            for (int k = 0; k < 20; ++k)
                a.points.append(p + QPointF(k * 12, (k % 3) * 6));
        if (kind == AnnotationKind::text) {
            a.text = QStringLiteral("Chú thích số %1").arg(i);
            // The text has to be set before it is measured; the box keeps its corner and takes the
            // measured size.
            a.rect.setSize(AnnotationRenderer::textSize(a));
        }
        if (kind == AnnotationKind::counter)
            a.number = i;
        all.append(a);
    }
    return all;
}

// A shown canvas in a 1600 × 1000 window over the shot and its annotations, fitted.
struct Canvas {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // window goes with its view while the model and the document still exist.
    EditorDocumentPtr document;
    std::unique_ptr<EditorModel> model;
    std::unique_ptr<QWidget> window;
    // Owned by the window, its parent, which deletes it.
    CanvasView* view = nullptr;

    explicit Canvas(QList<Annotation> annotations = {})
    {
        document = EditorDocument::create(std::make_shared<Shot>(shotImage(), 2.0), annotations);
        model = std::make_unique<EditorModel>(document);
        window = std::make_unique<QWidget>();
        window->resize(1600, 1000);
        view = new CanvasView(*model, window.get());
        view->setGeometry(0, 0, 1600, 1000);
        window->show();
        // Delivers the show, resize and paint events now, so that a benchmark starts from a canvas
        // that is already laid out.
        QApplication::processEvents();
    }
    // Handled before it returns, while the painting it asks for waits for frame(). `buttons` is
    // what is held after the event: the left button during a press and a drag, none at the
    // release.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // A move names no button of its own, since none changed.
        QMouseEvent event(type, at, view->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    // Paints what the last events marked dirty, as the next frame would.
    void frame() { QApplication::processEvents(); }
};

void BM_CanvasOpenAndFirstPaint(benchmark::State& state)
{
    // Made once outside the loop; the passes time the opening, not the drawing of the shot.
    const QImage image = shotImage();
    for (auto _ : state) {
        auto document = EditorDocument::create(std::make_shared<Shot>(image, 2.0));
        EditorModel model(document);
        // Declared after the model, so each pass destroys the window and its view first. That
        // teardown is part of the time.
        QWidget window;
        window.resize(1600, 1000);
        auto* view = new CanvasView(model, &window);
        view->setGeometry(0, 0, 1600, 1000);
        window.show();
        QApplication::processEvents();
        // Paints the view once more into a pixmap, so that a pass includes a full paint whatever
        // the events above have painted.
        benchmark::DoNotOptimize(view->grab());
    }
}
BENCHMARK(BM_CanvasOpenAndFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The backdrop around the shot over a whole 4K window (light checkerboard, dark dot grid): what an
// editor's first paint on a large screen pays before the image itself.
void BM_BackdropPattern4K(benchmark::State& state)
{
    const bool dark = state.range(0) == 1;
    QImage window(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&window);
        // As on the canvas: clipped to what lies around the shot.
        painter.setClipRegion(QRegion(0, 0, 3840, 2160) - QRegion(400, 300, 3040, 1560));
        CanvasBackdrop::drawPattern(
            painter, QRectF(0, 0, 3840, 2160), dark, QColor(240, 240, 242), QColor(228, 228, 232));
    }
}
BENCHMARK(BM_BackdropPattern4K)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One drag step of a selected arrow over 200 settled annotations, at fit (0) and at 100 % (1).
void BM_ArrowDragStep(benchmark::State& state)
{
    // The dragged arrow is added after the 200 others, which makes 201 annotations in the
    // document.
    Canvas c(mixedAnnotations());
    Annotation arrow(AnnotationKind::arrow);
    arrow.points = { QPointF(1800, 1000), QPointF(2200, 1200) };
    c.document->add(arrow);
    if (state.range(0) == 1)
        c.view->setZoom(2, c.view->imageToView(QPointF(2000, 1100)));
    c.frame();
    c.model->setTool(EditorTool::select);
    // The middle of the arrow, halfway between (1800, 1000) and (2200, 1200), so that the press
    // lands on its shaft. Worked out after the zoom, which changes where an image point lies in
    // the view.
    const QPointF grip = c.view->imageToView(QPointF(2000, 1100));
    c.send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    c.frame();
    int i = 0;
    for (auto _ : state) {
        // Walks over a grid of 40 × 20 view positions, so that each step differs from the one
        // before it: i = 85 gives an offset of (5, 2).
        c.send(QEvent::MouseMove, grip + QPointF(i % 40, (i / 40) % 20), Qt::LeftButton);
        c.frame();
        ++i;
    }
    // Ends the drag before the canvas is destroyed, outside the timed loop.
    c.send(QEvent::MouseButtonRelease, grip, Qt::NoButton);
}
BENCHMARK(BM_ArrowDragStep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PixelateDragStep(benchmark::State& state)
{
    Canvas c(mixedAnnotations());
    c.model->setTool(EditorTool::pixelate);
    const QPointF start = c.view->imageToView(QPointF(1500, 800));
    c.send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    c.frame();
    int i = 0;
    for (auto _ : state) {
        // The offset starts at (80, 60), so the box never shrinks to nothing, and it changes with
        // each step: i = 125 gives (85, 62). These are view pixels, not image pixels.
        c.send(QEvent::MouseMove, start + QPointF(80 + i % 60, 60 + (i / 60) % 40), Qt::LeftButton);
        c.frame();
        ++i;
    }
    c.send(QEvent::MouseButtonRelease, start + QPointF(100, 80), Qt::NoButton);
}
BENCHMARK(BM_PixelateDragStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PanFullRepaint(benchmark::State& state)
{
    Canvas c(mixedAnnotations());
    c.view->setZoom(1);
    c.frame();
    int i = 0;
    for (auto _ : state) {
        // Left and right in turn, so two passes bring the view back and a long run does not drift
        // to an edge of the shot.
        c.view->input().scroll(QPointF((i % 2) ? 12 : -12, 0), true, Qt::NoModifier, QPointF(800, 500));
        // Paints the whole view at once, without waiting for the event loop.
        c.view->repaint();
        ++i;
    }
}
BENCHMARK(BM_PanFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RenderImage200Mixed(benchmark::State& state)
{
    const QImage base = shotImage();
    const QList<Annotation> all = mixedAnnotations();
    RenderOptions options;
    // The same scale the canvas gives its shot.
    options.pointScale = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotationRenderer::renderImage(base, all, options));
}
BENCHMARK(BM_RenderImage200Mixed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The scene of the settled annotations made again after a release changed one of them.
void BM_SceneRebuildAfterRelease(benchmark::State& state)
{
    Canvas c(mixedAnnotations());
    c.frame();
    int i = 0;
    for (auto _ : state) {
        // A copy: the document sees the move only through updateAnnotation. Entry 100 is an
        // ellipse (100 % 7 = 2), shifted by -5 and then by 5 in turn, so it stays near its place
        // however long the run is.
        Annotation a = c.document->annotations()[100];
        a.move((i++ % 2) ? 5 : -5, 0);
        c.document->updateAnnotation(a);
        c.view->repaint();
    }
}
BENCHMARK(BM_SceneRebuildAfterRelease)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UndoPixelateToFrame(benchmark::State& state)
{
    Canvas c(mixedAnnotations());
    Annotation box(AnnotationKind::pixelate);
    box.rect = QRectF(1200, 700, 600, 300);
    // This is the step the loop undoes and redoes.
    c.document->add(box);
    c.frame();
    for (auto _ : state) {
        // Putting the box back and painting it is not timed, only the undo and its frame. On the
        // first pass nothing has been undone yet, and the box is still there from the add above.
        state.PauseTiming();
        c.document->redo();
        c.frame();
        state.ResumeTiming();
        c.document->undo();
        c.frame();
    }
}
BENCHMARK(BM_UndoPixelateToFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PixelBuffer(benchmark::State& state)
{
    const QImage image = shotImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(KivEditor::PixelBuffer::create(image));
}
BENCHMARK(BM_PixelBuffer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FloodFill2Megapixels(benchmark::State& state)
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    // The painter is a temporary that ends with this statement, so the painting is finished before
    // the buffer reads the image. The exact area is 1920 × 1080 = 2,073,600 pixels.
    QPainter(&image).fillRect(QRect(0, 0, 1920, 1080), QColor(30, 90, 200)); // 2.07 megapixels
    // Made once, so that the loop times the fill alone. The start at (500, 500) lies inside the
    // blue area, which ends at the image's edge on two sides and at the light background on the
    // others.
    const auto buffer = KivEditor::PixelBuffer::create(image);
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer->floodFillBounds(500, 500, 24, 4000000));
}
BENCHMARK(BM_FloodFill2Megapixels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
