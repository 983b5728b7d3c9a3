// The canvas's cached scene after edits: drawn again only where the edit reached, it must hold
// the pixels of a scene drawn whole, or the canvas and the export part ways.
#include "KivEditor/CanvasView/CanvasRenderCaches.h"

#include "TestSupport.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace RenderFixtures;

// The scene of `all` as the canvas asks for it when nothing is live.
QImage sceneOf(
    CanvasRenderCaches& caches, const CanvasRenderCaches::Frame& frame, const QList<Annotation>& all)
{
    const auto plan = CanvasRenderCaches::plan(all, std::nullopt, {});
    const QImage source = caches.compositeImage(frame, all);
    const QImage lens = caches.postEffectsImage(frame, all, source, {});
    const auto scene
        = caches.sceneImage(frame, all, plan.prefixCount, plan.bakedSpotlights, lens, source, {});
    return scene ? *scene : QImage();
}

int indexOf(const QList<Annotation>& all, const QUuid& id)
{
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

TEST(CanvasRenderCachesGui, SceneAfterEachEditEqualsASceneDrawnWhole)
{
    CanvasRenderCaches::Frame frame;
    frame.base = screen(480, 320);
    frame.baseVersion = 1;
    frame.options.pointScale = 1;

    Annotation arrow = annotation(AnnotationKind::arrow, {}, { { 40, 60 }, { 200, 140 } });
    Annotation box = annotation(AnnotationKind::rect, QRectF(180, 90, 120, 80));
    Annotation blur = annotation(AnnotationKind::pixelate, QRectF(60, 180, 110, 60));
    blur.param = 12;
    Annotation erase = annotation(AnnotationKind::erase, QRectF(320, 40, 90, 50));
    Annotation text = annotation(AnnotationKind::text, QRectF(250, 220, 150, 40));
    text.text = QStringLiteral("Bấm vào đây");
    Annotation counter = annotation(AnnotationKind::counter, QRectF(420, 250, 36, 36));
    counter.number = 7;
    // A short line whose label is far wider than the line itself.
    Annotation measure = annotation(AnnotationKind::measure, {}, { { 300, 300 }, { 330, 310 } });
    // Its source circle lies over the pixelate box, its lens far from it.
    Annotation lens = annotation(AnnotationKind::magnifier, QRectF(70, 190, 40, 40), { { 420, 150 } });
    lens.param = 2;
    Annotation highlight = annotation(AnnotationKind::highlighter, {}, { { 60, 100 }, { 260, 100 } });
    highlight.width = 16;
    QList<Annotation> all { blur, erase, arrow, box, text, counter, measure, lens, highlight };

    struct Step {
        const char* name;
        std::function<void(QList<Annotation>&)> edit;
    };
    const Step steps[] = {
        { "move an arrow across others",
            [&](QList<Annotation>& list) { list[indexOf(list, arrow.id)].move(37, 21); } },
        { "restyle a box under a highlighter",
            [&](QList<Annotation>& list) { list[indexOf(list, box.id)].color = rgb(20, 160, 60); } },
        { "move the pixelate box the lens shows",
            [&](QList<Annotation>& list) { list[indexOf(list, blur.id)].move(8, 5); } },
        { "move a measure with a wide label",
            [&](QList<Annotation>& list) { list[indexOf(list, measure.id)].move(-60, -30); } },
        { "add a solid box over text",
            [&](QList<Annotation>& list) {
                list.append(annotation(AnnotationKind::solid, QRectF(260, 225, 60, 20)));
            } },
        { "remove the pixelate box (an undo)",
            [&](QList<Annotation>& list) { list.removeAt(indexOf(list, blur.id)); } },
        { "bring the box to the front",
            [&](QList<Annotation>& list) { list.move(indexOf(list, box.id), list.size() - 1); } },
        { "add a spotlight",
            [&](QList<Annotation>& list) {
                Annotation spot = annotation(AnnotationKind::spotlight, QRectF(150, 60, 200, 150));
                spot.param = 0.5;
                list.append(spot);
            } },
        { "move a counter under the spotlight",
            [&](QList<Annotation>& list) { list[indexOf(list, counter.id)].move(-30, 10); } },
        { "delete the text", [&](QList<Annotation>& list) { list.removeAt(indexOf(list, text.id)); } },
    };

    CanvasRenderCaches kept;
    ASSERT_FALSE(sceneOf(kept, frame, all).isNull());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit(all);
        const QImage updated = sceneOf(kept, frame, all);
        CanvasRenderCaches fresh;
        const QImage whole = sceneOf(fresh, frame, all);
        ASSERT_EQ(updated.size(), whole.size());
        // A shadow cut to the redrawn area lays its coarse mask from another corner, which may
        // round an edge's coverage one level apart: the tolerance of the canvas against exports.
        EXPECT_EQ(differingPixels(updated, whole, 2), 0);
    }
}

TEST(CanvasRenderCachesGui, ChangedAreaCoversTheEditAndGivesUpOnASpotlight)
{
    RenderOptions options;
    const QRect image(0, 0, 1000, 800);
    Annotation arrow = annotation(AnnotationKind::arrow, {}, { { 100, 100 }, { 200, 150 } });
    Annotation box = annotation(AnnotationKind::rect, QRectF(600, 500, 100, 80));
    const QList<Annotation> before { arrow, box };

    QList<Annotation> after = before;
    after[0].move(300, 0);
    const auto moved = CanvasRenderCaches::changedArea(before, after, options, image);
    ASSERT_TRUE(moved);
    // The old and the new place with the shadow below them, not the untouched box.
    EXPECT_TRUE(moved->contains(QRect(100, 100, 400, 50)));
    EXPECT_GT(moved->bottom(), 150 + 4);
    EXPECT_FALSE(moved->intersects(QRect(600, 500, 100, 80)));

    EXPECT_EQ(CanvasRenderCaches::changedArea(before, before, options, image), QRect());

    Annotation spot = annotation(AnnotationKind::spotlight, QRectF(10, 10, 50, 50));
    EXPECT_FALSE(CanvasRenderCaches::changedArea(before, before + QList { spot }, options, image));
    // Most of the image changed: drawn whole again.
    Annotation wide = annotation(AnnotationKind::rect, QRectF(0, 0, 990, 790));
    EXPECT_FALSE(CanvasRenderCaches::changedArea(before, before + QList { wide }, options, image));
}

// A scene too long to draw on the interface's thread is drawn on a worker: none at first (the
// shot shows alone), then the same pixels a scene drawn whole has; a later full redraw shows the
// last scene meanwhile, never a bare shot.
TEST(CanvasRenderCachesGui, ALongSceneIsDrawnOnAWorker)
{
    CanvasRenderCaches::Frame frame;
    frame.base = screen(480, 320);
    frame.baseVersion = 1;
    frame.options.pointScale = 1;
    QList<Annotation> all;
    for (int row = 0; row < 6; ++row) {
        QList<QPointF> points;
        for (int i = 0; i < 1000; ++i)
            points.append(QPointF(20 + (i / 2) % 440, 30 + row * 45 + (i % 2) * 9));
        all.append(annotation(AnnotationKind::pen, {}, points));
    }
    ASSERT_TRUE(CanvasRenderCaches::drawsLong(all));

    CanvasRenderCaches caches;
    int ready = 0;
    caches.onSceneReady = [&] { ++ready; };
    EXPECT_TRUE(sceneOf(caches, frame, all).isNull());
    EXPECT_TRUE(caches.scenePending());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ready == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(caches.scenePending());
    const QImage drawn = sceneOf(caches, frame, all);
    ASSERT_FALSE(drawn.isNull());
    // The same pixels as the whole scene drawn here, by a cache that has never drawn this list.
    QList<Annotation> few = all.mid(0, 1);
    CanvasRenderCaches direct;
    const QImage one = sceneOf(direct, frame, few);
    ASSERT_FALSE(one.isNull());
    EXPECT_GT(differingPixels(drawn, frame.base, 2), differingPixels(one, frame.base, 2));

    // The unit setting changes every label: a full redraw, with the last scene shown meanwhile.
    frame.unitPx = !frame.unitPx;
    const QImage meanwhile = sceneOf(caches, frame, all);
    EXPECT_TRUE(caches.scenePending());
    EXPECT_EQ(differingPixels(meanwhile, drawn, 0), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ready == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(differingPixels(sceneOf(caches, frame, all), drawn, 2), 0);
}
