// The canvas widget end to end on the offscreen platform: what it shows, how it zooms, and the
// gestures that create and change annotations, one undo step each.
#include "KivEditor/CanvasView/CanvasView.h"

#include "KivEditor/AnnotationRenderer.h"
#include "tests/KivEditor/support/CanvasHarness.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRegion>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The largest channel difference between two same-sized images.
int canvasMaxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return worst;
}

// The regions a widget was asked to paint while it was installed.
struct CanvasPaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// How many pixels differ between two full paints (device pixels) outside what was painted between
// them: what the screen would still show of the first.
int canvasLeftBehind(const QImage& before, const QImage& after, const QRegion& painted)
{
    const double ratio = before.devicePixelRatio();
    int missed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)
                && !painted.contains(QPoint(int(x / ratio), int(y / ratio))))
                ++missed;
        }
    }
    return missed;
}

} // namespace

TEST(CanvasViewGui, OpensFittedAndCentred)
{
    CanvasHarness h(RenderFixtures::screen(1600, 1000), QSize(800, 600));
    const QRectF shown = h.canvas->imageRectInView();
    // 48 points of margin on the tighter axis, centred on the other.
    EXPECT_NEAR(shown.left(), 48, 1);
    EXPECT_NEAR(shown.right(), 752, 1);
    EXPECT_NEAR(shown.center().y(), 300, 1);
    EXPECT_NEAR(h.model->zoom(), 704.0 / 1600, 0.01);
}

TEST(CanvasViewGui, SmallShotOpensAtActualSize)
{
    CanvasHarness h(RenderFixtures::screen(300, 200), QSize(800, 600));
    EXPECT_DOUBLE_EQ(h.model->zoom(), 1);
    EXPECT_EQ(h.canvas->imageRectInView(), QRectF(250, 200, 300, 200));
}

TEST(CanvasViewGui, ArrowDragIsOneUndoStepAtEveryZoom)
{
    for (const double zoom : { 0.25, 1.0, 4.0 }) {
        SCOPED_TRACE(zoom);
        CanvasHarness h(RenderFixtures::screen(400, 300), QSize(800, 600));
        h.zoomTo(zoom);
        h.model->setTool(EditorTool::arrow);
        const QPointF from = h.view(QPointF(200, 150));
        const QPointF to = from + QPointF(40, 30);
        const qsizetype steps = h.document->undoStack().size();
        h.drag(from, to);
        ASSERT_EQ(h.document->annotations().size(), 1);
        const Annotation arrow = h.document->annotations().first();
        EXPECT_EQ(arrow.kind, AnnotationKind::arrow);
        ASSERT_EQ(arrow.points.size(), 2);
        EXPECT_NEAR(arrow.points[0].x(), 200, 0.01);
        EXPECT_NEAR(arrow.points[1].x(), 200 + 40 / zoom, 0.01);
        EXPECT_NEAR(arrow.points[1].y(), 150 + 30 / zoom, 0.01);
        EXPECT_EQ(h.document->undoStack().size(), steps + 1);
        EXPECT_TRUE(h.document->isDirty());
        h.document->undo();
        EXPECT_TRUE(h.document->annotations().isEmpty());
    }
}

TEST(CanvasViewGui, TinyArrowIsDropped)
{
    CanvasHarness h(RenderFixtures::screen(400, 300));
    h.model->setTool(EditorTool::arrow);
    const QPointF from = h.view(QPointF(100, 100));
    h.drag(from, from + QPointF(4, 3));
    EXPECT_TRUE(h.document->annotations().isEmpty());
    EXPECT_TRUE(h.document->undoStack().isEmpty());
}

// At one image pixel per device pixel the canvas shows exactly what an export holds, both when it
// draws every annotation and when it draws a cached scene of the settled ones.
TEST(CanvasViewGui, GrabAtActualSizeEqualsExport)
{
    CanvasHarness h(RenderFixtures::screen(360, 240), QSize(600, 400));
    ASSERT_DOUBLE_EQ(h.model->zoom(), 1);
    QList<Annotation> all;
    Annotation arrow = RenderFixtures::annotation(AnnotationKind::arrow, {}, { { 30, 30 }, { 200, 120 } });
    Annotation box = RenderFixtures::annotation(AnnotationKind::rect, QRectF(150, 60, 120, 90));
    Annotation blur = RenderFixtures::annotation(AnnotationKind::pixelate, QRectF(20, 150, 100, 60));
    Annotation text = RenderFixtures::annotation(AnnotationKind::text, QRectF(220, 170, 120, 40));
    text.text = "Hello";
    for (const Annotation& a : { blur, box, arrow, text })
        h.document->add(a);
    const QImage expected = AnnotationRenderer::renderImage(
        h.document->base(), h.document->annotations(), h.canvas->renderOptions());
    for (const bool selectLast : { false, true }) {
        SCOPED_TRACE(selectLast);
        // Selecting the last one leaves a settled prefix: the scene path.
        h.model->setSelection(selectLast ? QSet<QUuid> { text.id } : QSet<QUuid> {});
        h.model->setOverlaysHidden(false);
        const QImage shot = h.grab();
        const QRect area = h.canvas->imageRectInView().toRect();
        ASSERT_EQ(area.size(), expected.size());
        const QImage shown = shot.copy(area);
        // Chrome of the selection stays out of the comparison.
        QImage compared = shown;
        QImage reference = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (selectLast) {
            for (QImage* image : { &compared, &reference }) {
                QPainter p(image);
                p.fillRect(text.bounds().adjusted(-12, -12, 12, 12), Qt::black);
            }
        }
        EXPECT_LE(canvasMaxDifference(compared, reference), 2);
    }

    // Mid-drag of the pixelate box the canvas draws everything directly: still the export.
    h.model->setTool(EditorTool::select);
    h.model->setSnap(false);
    const QPointF grip = h.view(QPointF(70, 180));
    h.press(grip);
    h.move(grip + QPointF(5, 0));
    h.move(grip + QPointF(12, -4));
    ASSERT_EQ(h.canvas->input().op.kind, DragOp::Kind::move);
    const Annotation moved = h.document->annotations().first();
    ASSERT_EQ(moved.rect, blur.rect.translated(12, -4));
    QImage live = h.grab().copy(h.canvas->imageRectInView().toRect());
    QImage reference = AnnotationRenderer::renderImage(
        h.document->base(), h.document->annotations(), h.canvas->renderOptions())
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (QImage* image : { &live, &reference }) {
        QPainter p(image);
        for (const QPointF& handle : moved.handles())
            p.fillRect(QRectF(handle - QPointF(7, 7), QSizeF(14, 14)), Qt::black);
    }
    EXPECT_LE(canvasMaxDifference(live, reference), 2);
    h.release(grip + QPointF(12, -4));
}

TEST(CanvasViewGui, ZoomKeepsThePointUnderTheAnchor)
{
    CanvasHarness h(RenderFixtures::screen(1600, 1000), QSize(800, 600));
    const QPointF anchor(500, 200);
    const QPointF under = h.canvas->viewToImage(anchor);
    h.canvas->setZoom(2, anchor);
    EXPECT_DOUBLE_EQ(h.model->zoom(), 2);
    const QPointF after = h.canvas->imageToView(under);
    EXPECT_NEAR(after.x(), anchor.x(), 0.5);
    EXPECT_NEAR(after.y(), anchor.y(), 0.5);
    EXPECT_TRUE(h.canvas->userZoomed());
}

// A crop and its undo change the image's size: the image is fitted and centred again either way
// (unless the user zoomed), and the readout under a still pointer names the pixel now under it.
TEST(CanvasViewGui, CropAndItsUndoRefitAndTheReadoutFollows)
{
    CanvasHarness h(RenderFixtures::screen(400, 300), QSize(800, 600));
    const QRectF opened = h.canvas->imageRectInView();
    h.model->setTool(EditorTool::crop);
    const QPointF pointer(410, 310);
    h.move(pointer, {}, false);
    const std::optional<QPointF> before = h.model->readouts().cursor();
    ASSERT_TRUE(before);
    h.model->setRegion(QRectF(100, 100, 120, 80));
    h.canvas->applyCrop();
    ASSERT_EQ(h.document->base().size(), QSize(120, 80));
    const QRectF cropped = h.canvas->imageRectInView();
    EXPECT_NEAR(cropped.center().x(), 400, 1);
    EXPECT_NEAR(cropped.center().y(), 300, 1);
    // The pointer did not move; the pixel under it did.
    const QPointF under = h.canvas->viewToImage(pointer);
    ASSERT_TRUE(h.model->readouts().cursor());
    EXPECT_EQ(*h.model->readouts().cursor(), QPointF(std::floor(under.x()), std::floor(under.y())));
    EXPECT_NE(h.model->readouts().cursor(), before);

    h.document->undo();
    ASSERT_EQ(h.document->base().size(), QSize(400, 300));
    EXPECT_EQ(h.canvas->imageRectInView(), opened);
    EXPECT_EQ(h.model->readouts().cursor(), before);
}

// Clearing the crop region of a tiny image: everything the region drew (its outline, handles and
// the size label above it, wider than the image) is repainted, so nothing of it stays on screen.
TEST(CanvasViewGui, AClearedCropRegionLeavesNoPixelsBehind)
{
    CanvasHarness h(RenderFixtures::screen(12, 10), QSize(800, 600));
    h.model->setTool(EditorTool::crop);
    h.model->setRegion(QRectF(0, 0, 12, 10));
    QApplication::processEvents();
    const QImage withRegion = h.grab();

    struct PaintRecorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder;
    h.canvas->installEventFilter(&recorder);
    h.model->setRegion(std::nullopt);
    QApplication::processEvents();
    h.canvas->removeEventFilter(&recorder);
    const QImage without = h.grab();

    ASSERT_EQ(withRegion.size(), without.size());
    const double ratio = withRegion.devicePixelRatio();
    int changed = 0;
    for (int y = 0; y < without.height(); ++y) {
        for (int x = 0; x < without.width(); ++x) {
            if (withRegion.pixel(x, y) == without.pixel(x, y))
                continue;
            ++changed;
            const QPoint point(int(x / ratio), int(y / ratio));
            EXPECT_TRUE(recorder.painted.contains(point))
                << "left behind at " << point.x() << "," << point.y();
            if (!recorder.painted.contains(point))
                return;
        }
    }
    EXPECT_GT(changed, 0);
}

// A tool switch repaints the canvas only for the tools that draw something of their own (the
// spotlight outlines, the crop scrim); whatever a switch changes on the canvas is repainted.
TEST(CanvasViewGui, AToolSwitchRepaintsWhatItChanges)
{
    CanvasHarness h(RenderFixtures::screen(400, 300), QSize(800, 600));
    Annotation spot(AnnotationKind::spotlight);
    spot.rect = QRectF(40, 40, 120, 90);
    h.document->add(spot);
    h.model->setTool(EditorTool::rect);
    QApplication::processEvents();
    const EditorTool tools[] = { EditorTool::arrow, EditorTool::spotlight, EditorTool::rect, EditorTool::crop,
        EditorTool::pen, EditorTool::spotlight, EditorTool::crop, EditorTool::text };
    for (const EditorTool tool : tools) {
        SCOPED_TRACE(int(tool));
        const QImage before = h.grab();
        CanvasPaintRecorder recorder;
        h.canvas->installEventFilter(&recorder);
        h.model->setTool(tool);
        if (tool == EditorTool::crop)
            h.model->setRegion(QRectF(200, 150, 100, 80));
        QApplication::processEvents();
        h.canvas->removeEventFilter(&recorder);
        EXPECT_EQ(canvasLeftBehind(before, h.grab(), recorder.painted), 0);
    }
}

// Nothing on the canvas shows the keyboard focus, so its coming and going repaints none of it: the
// focus a new window's canvas takes when the window becomes active repainted a whole 4K canvas
// right after its first paint.
TEST(CanvasViewGui, FocusComingAndGoingRepaintsNothing)
{
    CanvasHarness h(RenderFixtures::screen(1600, 1000), QSize(800, 600));
    // Beyond the window's edge, so that its own repaints cover nothing of the canvas.
    auto* other = new QLineEdit(h.window.get());
    other->setGeometry(900, 700, 80, 20);
    other->show();
    h.window->activateWindow();
    QApplication::processEvents();
    CanvasPaintRecorder recorder;
    h.canvas->installEventFilter(&recorder);
    for (const Qt::FocusReason reason :
        { Qt::ActiveWindowFocusReason, Qt::TabFocusReason, Qt::MouseFocusReason }) {
        SCOPED_TRACE(int(reason));
        other->setFocus(reason);
        QApplication::processEvents();
        ASSERT_FALSE(h.canvas->hasFocus());
        h.canvas->setFocus(reason);
        QApplication::processEvents();
        ASSERT_TRUE(h.canvas->hasFocus());
    }
    h.canvas->removeEventFilter(&recorder);
    EXPECT_TRUE(recorder.painted.isEmpty())
        << recorder.painted.boundingRect().width() << "x" << recorder.painted.boundingRect().height();
}

// Each step of a move repaints the old and the new place of what moves (its picture laid down
// again), never the whole canvas; on screen it stands where an arrow drawn there stands.
TEST(CanvasViewGui, AMovedArrowRepaintsItsPlacesAndShowsWhereItIs)
{
    const QImage shot = RenderFixtures::screen(1600, 1000);
    const auto harness = [&](QPointF shift) {
        auto h = std::make_unique<CanvasHarness>(shot, QSize(800, 600));
        h->model->setSnap(false);
        // A settled box under it: the canvas keeps it in its scene and draws the arrow over it.
        Annotation box(AnnotationKind::rect);
        box.rect = QRectF(100, 100, 200, 150);
        h->document->add(box);
        Annotation arrow(AnnotationKind::arrow);
        arrow.points = { QPointF(500, 400) + shift, QPointF(900, 600) + shift };
        h->document->add(arrow);
        h->model->setTool(EditorTool::select);
        QApplication::processEvents();
        return h;
    };
    auto h = harness({});
    const double k = h->view(QPointF(1, 0)).x() - h->view(QPointF(0, 0)).x();
    ASSERT_LT(k, 0.6) << "fitted below half size";
    const QPointF grip = h->view(QPointF(700, 500));
    h->press(grip);
    QApplication::processEvents();
    const QPointF steps[] = { { 3, 2 }, { 17, 9 }, { 60, 41 }, { 61, 41 } };
    for (const QPointF& step : steps) {
        const QImage before = h->grab();
        CanvasPaintRecorder recorder;
        h->canvas->installEventFilter(&recorder);
        h->move(grip + step);
        QApplication::processEvents();
        h->canvas->removeEventFilter(&recorder);
        EXPECT_EQ(canvasLeftBehind(before, h->grab(), recorder.painted), 0);
        EXPECT_LT(recorder.painted.boundingRect().width(), 500) << "not the whole canvas";
    }
    // The same arrow at its new place, held by its end handle without moving: drawn itself, over
    // the same scene.
    const QPointF shift = steps[3] / k;
    auto placed = harness(shift);
    placed->model->setSelection({ placed->document->annotations().last().id });
    QApplication::processEvents();
    placed->press(placed->view(QPointF(900, 600) + shift));
    QApplication::processEvents();
    EXPECT_LE(canvasMaxDifference(h->grab(), placed->grab()), 2);
    placed->release(placed->view(QPointF(900, 600) + shift));
    h->release(grip + steps[3]);
}
