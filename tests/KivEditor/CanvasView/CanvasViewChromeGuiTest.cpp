// The editing chrome over the image: handles, dashed outlines, the crop scrim and size label, the
// rubber band; none of it reaches an export.
#include "KivEditor/CanvasView/CanvasView.h"

#include "KivKit/UI/Theme.h"
#include "tests/KivEditor/support/CanvasHarness.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <gtest/gtest.h>

namespace {

bool chromeNear(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
        <= tolerance;
}

// How many pixels of `image` inside `area` are tinted with the accent, antialiased ones included
// (neither the gray image nor a red stroke is).
int chromeAccentPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.blue() > c.green() + 30 ? 1 : 0;
        }
    }
    return n;
}

class CanvasViewChromeTest : public ::testing::Test {
protected:
    CanvasHarness h { RenderFixtures::filled(400, 300, QColor(200, 200, 200)), QSize(800, 600) };
};

} // namespace

TEST_F(CanvasViewChromeTest, HandlesByKindAndCount)
{
    Annotation box = RenderFixtures::annotation(AnnotationKind::rect, QRectF(100, 100, 80, 60));
    box.shadow = false;
    Annotation pen = RenderFixtures::annotation(AnnotationKind::pen, {}, { { 250, 100 }, { 300, 150 } });
    h.document->add(box);
    h.document->add(pen);

    h.model->setSelection({ box.id });
    QImage shot = h.grab();
    // The eight square markers: blue rim, white inside, at the corners and edge middles.
    for (const QPointF& p : box.handles()) {
        const QPoint v = h.view(p).toPoint();
        EXPECT_TRUE(chromeNear(shot.pixelColor(v), Qt::white)) << v.x() << "," << v.y();
        EXPECT_GT(chromeAccentPixels(shot, QRect(v - QPoint(5, 5), QSize(11, 11))), 12);
    }
    // No dashed outline just outside a lone rectangle (looked for between the corner marker and
    // the edge-middle one).
    const QPoint outside = h.view(QPointF(118, 100)).toPoint() - QPoint(0, 5);
    const QRect band(outside - QPoint(10, 4), QSize(20, 9));
    EXPECT_EQ(chromeAccentPixels(shot, band), 0);

    // Two selected: dashed outlines only, no handle markers.
    h.model->setSelection({ box.id, pen.id });
    shot = h.grab();
    EXPECT_GT(chromeAccentPixels(shot, band), 6);
    const QPoint corner = h.view(QPointF(180, 160)).toPoint();
    EXPECT_FALSE(chromeNear(shot.pixelColor(corner), Qt::white));
}

TEST_F(CanvasViewChromeTest, CropRegionDimsOutsideAndShowsItsSize)
{
    h.model->setTool(EditorTool::crop);
    const QImage before = h.grab();
    h.model->setRegion(QRectF(100, 100, 120, 80));
    const QImage shot = h.grab();
    const QPoint inside = h.view(QPointF(160, 140)).toPoint();
    const QPoint outside = h.view(QPointF(300, 250)).toPoint();
    EXPECT_EQ(shot.pixel(inside), before.pixel(inside));
    EXPECT_LT(qGray(shot.pixel(outside)), qGray(before.pixel(outside)) - 40);
    // The label's dark plate sits above the region's top-left corner.
    const QPoint label = h.view(QPointF(100, 100)).toPoint() + QPoint(4, -12);
    EXPECT_LT(qGray(shot.pixel(label)), 80);

    // The measure tool shows the same region without the scrim.
    h.model->setTool(EditorTool::measure);
    const QImage measured = h.grab();
    EXPECT_EQ(measured.pixel(outside), before.pixel(outside));
}

TEST_F(CanvasViewChromeTest, RubberBandIsTranslucentBlue)
{
    h.model->setTool(EditorTool::select);
    const QPointF from = h.view(QPointF(50, 50));
    h.press(from);
    h.move(from + QPointF(100, 80));
    const QImage shot = h.grab();
    const QColor inside = shot.pixelColor((from + QPointF(50, 40)).toPoint());
    EXPECT_GT(inside.blue(), inside.red() + 5);
    h.release(from + QPointF(100, 80));
    const QColor after = h.grab().pixelColor((from + QPointF(50, 40)).toPoint());
    EXPECT_EQ(after.blue(), after.red());
}
